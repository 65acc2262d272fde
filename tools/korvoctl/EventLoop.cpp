/*
 * Wraps Qt's application event loop for commands that keep running, adding periodic ticks, a
 * one-shot stop time and signal handling. Callers set their tasks and interrupt handler, then
 * enter Run, which blocks until Quit stops the timers and hands its code back.
 */
#include "tools/korvoctl/EventLoop.h"

#include <QCoreApplication>
#include <algorithm>

namespace korvo::ctl {

EventLoop::EventLoop(const Clock& clock) : timers_(clock)
{
    timers_.WatchWallClock(true);
    stopTimer_.setSingleShot(true);
    stopTimer_.setTimerType(Qt::PreciseTimer);
}

EventLoop::~EventLoop() = default;

void EventLoop::StartStatusTimer(Task onTick)
{
    timers_.SetStatusTick(std::move(onTick));
    timers_.StartStatus();
}

void EventLoop::StopStatusTimer()
{
    timers_.StopStatus();
}

void EventLoop::StartScheduleTimer(Task onTick)
{
    timers_.SetScheduleTick(std::move(onTick));
    timers_.ArmSchedule(false);
}

void EventLoop::StopScheduleTimer()
{
    timers_.StopSchedule();
}

void EventLoop::StopAfter(std::int64_t ms, Task task)
{
    // Drops the task of an earlier call; restarting the timer alone would leave both connected and
    // run both.
    stopTimer_.disconnect();
    QObject::connect(&stopTimer_, &QTimer::timeout, std::move(task));
    // QTimer takes an int here, so a longer time is cut to about 24.8 days.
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
    if (!signals_) {
        signals_ = std::make_unique<CQuitSignals>([this](int signal) {
            // Without a handler the code is 128 plus the signal number: SIGINT, 2, gives 130.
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
    timers_.StopAll();
    stopTimer_.stop();
    QCoreApplication::exit(code);
}

} // namespace korvo::ctl
