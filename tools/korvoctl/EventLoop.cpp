/*
 * Drives the long-running commands from Qt timers and turns signals into a callback or an exit
 * code. The schedule timer is single-shot and armed anew for each tick, while a repeating watch
 * compares the wall clock with the time the tick was due. Both paths call the same stored task.
 * Run installs the signal handling and blocks until Quit stops the timers and sets the exit code.
 */
#include "tools/korvoctl/EventLoop.h"

#include <QCoreApplication>
#include <algorithm>

namespace korvo::ctl {
namespace {

constexpr int kWallClockWatchMs = 2000;

} // namespace

EventLoop::EventLoop(const Clock& clock) : clock_(clock)
{
    statusTimer_.setInterval(kStatusTimerPeriodMs);
    scheduleTimer_.setSingleShot(true);
    scheduleTimer_.setTimerType(Qt::PreciseTimer);
    stopTimer_.setSingleShot(true);
    stopTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&scheduleTimer_, &QTimer::timeout, [this] {
        ArmScheduleTimer(true); // first, so a tick that quits leaves no stale timer
        if (onScheduleTick_)
            onScheduleTick_();
    });
    wallClockWatch_.setInterval(kWallClockWatchMs);
    QObject::connect(&wallClockWatch_, &QTimer::timeout, [this] { CatchUpWithWallClock(); });
}

void EventLoop::CatchUpWithWallClock()
{
    // A stopped schedule timer has no due time to miss. The due time includes the slack, so a tick
    // that is merely about to fire is not taken over here.
    if (!scheduleTimer_.isActive() || clock_.nowMs() < scheduleDueMs_)
        return;
    // Arming first moves the due time forward; otherwise the next watch would find it passed again
    // and tick twice.
    ArmScheduleTimer(false); // from the wall clock's present
    if (onScheduleTick_)
        onScheduleTick_();
}

EventLoop::~EventLoop() = default;

void EventLoop::StartStatusTimer(Task onTick)
{
    // Drops the previous task; without this a second start would run both on every timeout.
    statusTimer_.disconnect();
    QObject::connect(&statusTimer_, &QTimer::timeout, std::move(onTick));
    statusTimer_.start();
}

void EventLoop::StopStatusTimer()
{
    statusTimer_.stop();
}

void EventLoop::StartScheduleTimer(Task onTick)
{
    onScheduleTick_ = std::move(onTick);
    ArmScheduleTimer(false);
}

void EventLoop::StopScheduleTimer()
{
    scheduleTimer_.stop();
    wallClockWatch_.stop();
}

void EventLoop::ArmScheduleTimer(bool afterTick)
{
    const std::int64_t wait = MsUntilScheduleTick(clock_, afterTick);
    // A little slack: the timer itself fires on time while awake.
    scheduleDueMs_ = clock_.nowMs() + wait + kWallClockWatchMs;
    scheduleTimer_.start(static_cast<int>(wait));
    // A running watch is left alone, since starting it again would restart its interval.
    if (!wallClockWatch_.isActive())
        wallClockWatch_.start();
}

void EventLoop::StopAfter(std::int64_t ms, Task task)
{
    stopTimer_.disconnect();
    QObject::connect(&stopTimer_, &QTimer::timeout, std::move(task));
    // QTimer takes an int, so longer waits are cut to INT32_MAX ms, a little under 25 days.
    stopTimer_.start(static_cast<int>(std::min<std::int64_t>(ms, INT32_MAX)));
}

void EventLoop::OnInterrupt(std::function<void(int)> handler)
{
    onInterrupt_ = std::move(handler);
}

void EventLoop::Later(Task task)
{
    QTimer::singleShot(0, std::move(task));
}

void EventLoop::CatchInterrupts()
{
    // The pipe is made once, and onInterrupt_ is looked up when a signal arrives, so a handler may
    // be set or replaced later. Without one, SIGINT (2) exits with 130, the value of
    // kExitInterrupted.
    if (!signals_) {
        signals_ = std::make_unique<SignalPipe>([this](int signal) {
            if (onInterrupt_)
                onInterrupt_(signal);
            else
                Quit(128 + signal);
        });
    }
}

int EventLoop::Run()
{
    CatchInterrupts();
    return QCoreApplication::exec();
}

void EventLoop::Quit(int code)
{
    statusTimer_.stop();
    scheduleTimer_.stop();
    wallClockWatch_.stop();
    stopTimer_.stop();
    QCoreApplication::exit(code);
}

} // namespace korvo::ctl
