#include "core/CoreTimers.h"

#include "app/ScheduleTimer.h"

namespace korvo {
namespace {

constexpr int kWallClockWatchMs = 2000;

} // namespace

CCoreTimers::CCoreTimers(const Clock& clock) : clock_(clock)
{
    status_.setInterval(kStatusTimerPeriodMs);
    schedule_.setSingleShot(true);
    schedule_.setTimerType(Qt::PreciseTimer);
    wallClockWatch_.setInterval(kWallClockWatchMs);
    QObject::connect(&status_, &QTimer::timeout, [this] {
        if (statusTick_)
            statusTick_();
    });
    QObject::connect(&schedule_, &QTimer::timeout, [this] { OnSchedule(); });
    QObject::connect(&wallClockWatch_, &QTimer::timeout, [this] { CatchUpWithWallClock(); });
}

void CCoreTimers::OnSchedule()
{
    ArmSchedule(true); // first, so a tick that stops the timer leaves no stale one
    if (scheduleTick_)
        scheduleTick_();
}

void CCoreTimers::ArmSchedule(bool afterTick)
{
    const std::int64_t wait = MsUntilScheduleTick(clock_, afterTick);
    // A little slack: the timer itself fires on time while awake.
    scheduleDueMs_ = clock_.nowMs() + wait + kWallClockWatchMs;
    schedule_.start(static_cast<int>(wait));
    if (watchWallClock_ && !wallClockWatch_.isActive())
        wallClockWatch_.start();
}

void CCoreTimers::StopSchedule()
{
    schedule_.stop();
    wallClockWatch_.stop();
}

void CCoreTimers::StopAll()
{
    status_.stop();
    StopSchedule();
}

void CCoreTimers::CatchUpWithWallClock()
{
    if (!schedule_.isActive() || clock_.nowMs() < scheduleDueMs_)
        return;
    ArmSchedule(false); // from the wall clock's present
    if (scheduleTick_)
        scheduleTick_();
}

} // namespace korvo
