/*
 * Drives one run of the event loop and turns what ends it into an exit code. The object observes
 * the controller from construction to destruction, while its progress timer runs only within Run.
 * ShowProgress serves that timer and the direct calls before and after the loop, and also asks the
 * running hook whether to go on.
 */
#include "tools/korvoctl/LiveRun.h"

#include "app/RadioController.h"
#include "notify/Notification.h"

#include <chrono>

namespace korvo::ctl {
namespace {

constexpr int kProgressIntervalMs = 1000;

std::int64_t NowMs()
{
    // The steady clock keeps the elapsed time right when the system's time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LiveRun::LiveRun(Context& context, std::optional<std::int64_t> limitMs, Hooks hooks)
    : context_(context), limitMs_(limitMs), hooks_(std::move(hooks))
{
    context_.Controller().Attach(this);
    progressTimer_.setInterval(kProgressIntervalMs);
    QObject::connect(&progressTimer_, &QTimer::timeout, [this] { ShowProgress(); });
}

LiveRun::~LiveRun()
{
    context_.Controller().Detach(this);
}

int LiveRun::Run()
{
    EventLoop& loop = context_.Loop();
    CRadioController& controller = context_.Controller();
    startMs_ = NowMs();
    loop.OnInterrupt([&loop](int) { loop.Quit(kExitOk); });
    if (limitMs_)
        loop.StopAfter(*limitMs_, [&loop] { loop.Quit(kExitOk); });
    loop.StartStatusTimer([&controller] {
        if (controller.IsConnected())
            controller.RequestStatus();
    });
    // Shows the line at 0 seconds, since the timer first fires after a full interval.
    ShowProgress();
    progressTimer_.start();
    const int code = loop.Run();
    progressTimer_.stop();
    // Final figures after a normal stop; on a removal or failure the line has been finished and
    // the error printed.
    if (code == kExitOk)
        ShowProgress();
    line_.Finish();
    return code;
}

std::int64_t LiveRun::Elapsed() const
{
    return (NowMs() - startMs_) / 1000;
}

void LiveRun::ShowProgress()
{
    if (hooks_.running && !hooks_.running()) {
        progressTimer_.stop();
        // Finished before the error, or on a terminal the message would continue the progress
        // line.
        line_.Finish();
        PrintError(hooks_.failure);
        context_.Loop().Quit(kExitFailure);
        return;
    }
    if (hooks_.progress && !OutputClosed())
        line_.Show(hooks_.progress(Elapsed()), Elapsed());
}

void LiveRun::Update(CNotification* notification)
{
    if (notification->code != NotifyCode::DeviceRemoved)
        return;
    progressTimer_.stop();
    line_.Finish();
    PrintError("Korvo disconnected.  Please reconnect ASAP.");
    context_.Loop().Quit(kExitNoReceiver);
}

} // namespace korvo::ctl
