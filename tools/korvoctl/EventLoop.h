#pragma once

#include "core/CoreTimers.h"
#include "core/QuitSignals.h"
#include "platform/Clock.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace korvo::ctl {

// The event loop of the long-running commands with the programs' two timers
// (the core's: the status timer every 2000 ms, the schedule timer one second
// after every full minute, here with its watch of the wall clock), plus a
// stop time and Ctrl-C / SIGTERM. Everything runs on the main thread.
class EventLoop {
public:
    using Task = std::function<void()>;

    // `clock` sets the schedule timer; it must outlive the loop.
    explicit EventLoop(const Clock& clock);
    ~EventLoop();

    void StartStatusTimer(Task onTick);
    void StopStatusTimer();
    void StartScheduleTimer(Task onTick);
    void StopScheduleTimer();
    bool ScheduleTimerActive() const { return timers_.Schedule().isActive(); }
    // Ticks at once when the wall clock has passed the time the schedule
    // timer aims at: timers count time the computer was awake, so after a
    // sleep the timer would fire as late as the sleep was long. A watch
    // calls it every two seconds while the schedule timer runs.
    void CatchUpWithWallClock() { timers_.CatchUpWithWallClock(); }
    // Runs `task` once, `ms` from now (a recording's length, a seek's limit).
    void StopAfter(std::int64_t ms, Task task);
    // Called with the signal number on SIGINT or SIGTERM.
    void OnInterrupt(std::function<void(int)> handler);
    // From now on Ctrl-C and SIGTERM ask the running command to stop (taken
    // up when the loop runs) instead of ending the process; a second one
    // while the command finishes ends it. Until then (short commands) they
    // end the process at once. Run calls it.
    void CatchInterrupts();
    // Runs `task` on the loop as soon as it is back in control.
    static void Later(Task task);

    // Runs until Quit; returns Quit's code.
    int Run();
    void Quit(int code);

private:
    CCoreTimers timers_;
    QTimer stopTimer_;
    std::function<void(int)> onInterrupt_;
    std::unique_ptr<CQuitSignals> signals_;
};

} // namespace korvo::ctl
