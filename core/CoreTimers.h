#pragma once

#include "platform/Clock.h"

#include <QTimer>
#include <cstdint>
#include <functional>

namespace korvo {

// The programs' two timers: the status timer (every 2000 ms, it asks the
// receiver for a status report) and the schedule timer (one second after
// every full local minute, the scheduler's tick), their periods taken from
// the clock seam. Optionally a watch of the wall clock: timers count the
// time the computer was awake, so after a sleep the schedule timer would fire
// as late as the sleep was long; the watch ticks at once instead.
class CCoreTimers {
public:
    using Tick = std::function<void()>;

    // `clock` must outlive the timers.
    explicit CCoreTimers(const Clock& clock);

    // What each timer calls; the schedule timer is armed for the next
    // minute before its tick runs, so a tick that stops it leaves it stopped.
    void SetStatusTick(Tick tick) { statusTick_ = std::move(tick); }
    void SetScheduleTick(Tick tick) { scheduleTick_ = std::move(tick); }

    void StartStatus() { status_.start(); }
    void StopStatus() { status_.stop(); }
    // Aims the schedule timer at one second after the next full minute; after
    // a tick (`afterTick`) never less than 30 s away.
    void ArmSchedule(bool afterTick);
    void StopSchedule();
    void StopAll();

    // With the watch on, the wall clock is looked at every two seconds while
    // the schedule timer runs (a program that never sleeps on its own, such
    // as korvoctl's run, turns it on; the window hears of sleep instead).
    void WatchWallClock(bool on) { watchWallClock_ = on; }
    // Ticks at once when the wall clock has passed the time the schedule
    // timer aims at.
    void CatchUpWithWallClock();

    const QTimer& Status() const { return status_; }
    const QTimer& Schedule() const { return schedule_; }

private:
    void OnSchedule();

    const Clock& clock_;
    QTimer status_;
    QTimer schedule_;
    QTimer wallClockWatch_;
    bool watchWallClock_ = false;
    std::int64_t scheduleDueMs_ = 0; // wall time the schedule timer aims at
    Tick statusTick_;
    Tick scheduleTick_;
};

} // namespace korvo
