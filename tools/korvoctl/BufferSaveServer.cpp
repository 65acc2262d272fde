/*
 * Offers saving from the time-shift buffer as a bus service and files what comes of it. The end of
 * a save reaches the handler set here, which raises ended_, prints the message and saves the
 * schedule when there is a record and this program holds the schedule. FinishSaving stops a
 * running save and turns a local event loop until the end is seen or a minute has passed.
 */
#include "tools/korvoctl/BufferSaveServer.h"

#include "app/RadioController.h"
#include "tools/korvoctl/Output.h"
#include "tools/korvoctl/ScheduleSession.h"

#include <QEventLoop>
#include <QTimer>

namespace korvo::ctl {

BufferSaveServer::BufferSaveServer(Context& context, ScheduleSession& schedule, bool sayWhyNot)
    : schedule_(schedule), saveHost_(context.Controller()),
      saver_(saveHost_, schedule.Host(), static_cast<CUsbRadio&>(context.Controller()),
             *context.Controller().GetPreferences(), schedule.Recordings(), context.TheClock()),
      service_(std::make_unique<CBufferSaveService>(saver_))
{
    std::string error;
    serving_ = service_->Register(&error);
    if (!serving_ && sayWhyNot)
        PrintError("saving from the time-shift buffer is not offered: " + error + ".");
    saver_.SetEndedHandler([this](const BufferSaveDone& done) {
        ended_ = true;
        PrintLine(done.message);
        if (done.record && schedule_.HoldsSchedule())
            schedule_.Save();
    });
}

BufferSaveServer::~BufferSaveServer() = default;

void BufferSaveServer::FinishSaving()
{
    if (!saver_.IsSaving())
        return;
    // Cleared before the stop, so that an earlier save's end does not count and one reported
    // during the stop is kept.
    ended_ = false;
    saver_.StopKeepRecording();
    QEventLoop loop;
    QTimer check; // the end arrives as a posted task; look for it as the loop turns
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ended_ || !saver_.IsSaving())
            loop.quit();
    });
    check.start(20);
    QTimer bound; // a save that never ends must not hold the program
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(60000);
    loop.exec();
}

} // namespace korvo::ctl
