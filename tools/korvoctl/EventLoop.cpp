#include "tools/korvoctl/EventLoop.h"

#include <QCoreApplication>
#include <chrono>
#include <ctime>

namespace korvo::ctl {

EventLoop::EventLoop()
{
    statusTimer_.setInterval(kStatusIntervalMs);
    scheduleTimer_.setSingleShot(true);
    scheduleTimer_.setTimerType(Qt::PreciseTimer);
    stopTimer_.setSingleShot(true);
    stopTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&scheduleTimer_, &QTimer::timeout, [this] {
        ArmScheduleTimer(true); // first, so a tick that quits leaves no stale timer
        if (onScheduleTick_)
            onScheduleTick_();
    });
}

EventLoop::~EventLoop() = default;

void EventLoop::StartStatusTimer(Task onTick)
{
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
}

void EventLoop::ArmScheduleTimer(bool afterTick)
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    scheduleTimer_.start(static_cast<int>(MsUntilScheduleTick(now, afterTick)));
}

std::int64_t EventLoop::MsUntilScheduleTick(std::int64_t nowMs, bool afterTick)
{
    // Local minutes: the second of the minute is taken from local time, as
    // zones with an offset in seconds would otherwise be a second off.
    const std::time_t seconds = static_cast<std::time_t>(nowMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::int64_t intoMinute = local.tm_sec * 1000LL + nowMs % 1000;
    std::int64_t wait = 61000 - intoMinute;
    if (afterTick && wait < 30000)
        wait += 60000;
    return wait;
}

void EventLoop::StopAfter(std::int64_t ms, Task task)
{
    stopTimer_.disconnect();
    QObject::connect(&stopTimer_, &QTimer::timeout, std::move(task));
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
    stopTimer_.stop();
    QCoreApplication::exit(code);
}

} // namespace korvo::ctl
