/*
 * Puts the window's menus, its shortcut and the session bus on one saver and turns what the saver
 * reports into status-line text. The started and ended handlers record a message with an expiry
 * time and switch a timer on and off; each report or tick calls statusChanged_, and StatusLine
 * then supplies the text. FinishBeforeExit is the one method that waits, turning a nested event
 * loop until the save is over.
 */
#include "ui/main/BufferSaveCommands.h"

#include "app/RadioController.h"
#include "platform/Clock.h"

#include <QEventLoop>

namespace korvo {
namespace {

constexpr int kProgressPeriodMs = 250;

} // namespace

// The members build on each other in declaration order: the saver is given saveHost_, and the bus
// service is given the saver. The controller must already have its preferences, as the pointer is
// dereferenced here.
CBufferSaveCommands::CBufferSaveCommands(CRadioController& controller, IScheduleHost& host,
                                         CRecordedList& recordings, const Clock& clock,
                                         std::function<void()> statusChanged)
    : saveHost_(controller), saver_(saveHost_, host, static_cast<CUsbRadio&>(controller),
                                    *controller.GetPreferences(), recordings, clock),
      clock_(clock), statusChanged_(std::move(statusChanged)),
      service_(std::make_unique<CBufferSaveService>(saver_))
{
    // Without a session bus, or with another copy serving, the menus still work.
    std::string ignored;
    service_->Register(&ignored);
    saver_.SetEndedHandler([this](const BufferSaveDone& done) {
        progress_.stop();
        Say(done.message);
    });
    // A save asked for over the bus shows its progress as one from the menu.
    saver_.SetStartedHandler([this](const BufferSaveStart& started) {
        progress_.start();
        Say(started.message);
    });
    progress_.setInterval(kProgressPeriodMs);
    QObject::connect(&progress_, &QTimer::timeout, [this] {
        // The tick that finds the save over stops the timer but still reports, so the status line
        // is asked once more and drops the old progress.
        if (!saver_.IsSaving())
            progress_.stop();
        if (statusChanged_)
            statusChanged_();
    });
}

CBufferSaveCommands::~CBufferSaveCommands() = default;

QMenu* CBufferSaveCommands::AddMenu(QMenu& parent, QAction* before)
{
    QMenu* menu = new QMenu(QString::fromLatin1(kBufferSaveMenuTitle), &parent);
    if (before)
        parent.insertMenu(before, menu);
    else
        parent.addMenu(menu);
    menu->setObjectName(QStringLiteral("BufferSave"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // Grey while there is nothing to save (time shift off) or a save runs.
        const bool canSave = saver_.CanSave();
        // An entry's data tells what it is: -1 marks the stop command, and the others carry their
        // seconds, with 0 for the whole buffer. The test is therefore below 0, not 0 or below. The
        // separator has no data and reads as 0.
        for (QAction* action : menu->actions())
            action->setEnabled(action->data().toInt() < 0 ? saver_.IsKeepRecording() : canSave);
    });
    for (const BufferSaveMenuEntry& entry : kBufferSaveMenu) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        action->setData(static_cast<int>(entry.seconds));
        QObject::connect(action, &QAction::triggered, menu,
                         [this, entry] { SaveLast(entry.seconds, entry.keepRecording); });
    }
    menu->addSeparator();
    QAction* stop = menu->addAction(QString::fromLatin1(kStopKeepRecordingText));
    stop->setData(-1);
    QObject::connect(stop, &QAction::triggered, menu, [this] { StopKeepRecording(); });
    return menu;
}

void CBufferSaveCommands::SaveLast(std::int64_t seconds, bool keepRecording)
{
    const BufferSaveStart started = saver_.Save({seconds, keepRecording});
    if (!started.started)
        Say(started.message); // a start says itself through the started handler
}

void CBufferSaveCommands::StopKeepRecording()
{
    saver_.StopKeepRecording();
}

void CBufferSaveCommands::FinishBeforeExit()
{
    if (!saver_.IsSaving())
        return;
    saver_.StopKeepRecording();
    // The loop handles all events, user input included, so other handlers of the program can run
    // before this method returns.
    QEventLoop loop;
    QTimer check; // the end arrives as a posted task; look for it as the loop turns
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!saver_.IsSaving())
            loop.quit();
    });
    check.start(20);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    // After 60 seconds the loop ends even if the save is still running, so the caller can't take a
    // return as proof that the file is finished.
    bound.start(60000);
    loop.exec();
}

void CBufferSaveCommands::Say(const std::string& text)
{
    message_ = text;
    messageUntil_ = clock_.now() + kMessageSeconds;
    if (statusChanged_)
        statusChanged_();
}

// Progress text wins over any message. A message said at 1000 gets messageUntil_ 1010: it shows
// for `now` up to 1009 and is gone at 1010.
std::string CBufferSaveCommands::StatusLine(std::int64_t now) const
{
    if (std::string progress = saver_.ProgressText(); !progress.empty())
        return progress;
    return now < messageUntil_ ? message_ : std::string();
}

} // namespace korvo
