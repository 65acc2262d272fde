#include "app/ScheduleTimer.h"

#include "platform/Clock.h"

#include <ctime>

namespace korvo {

std::int64_t MsUntilScheduleTick(std::int64_t nowMs, bool afterTick)
{
    // Local minutes: the second of the minute is taken from local time, as
    // zones with an offset in seconds would otherwise be a second off.
    const std::int64_t wholeSeconds = nowMs >= 0 ? nowMs / 1000 : (nowMs - 999) / 1000;
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
    std::tm local{};
    localtime_r(&seconds, &local);
    const std::int64_t intoMinute = local.tm_sec * 1000LL + (nowMs - wholeSeconds * 1000);
    std::int64_t wait = 61000 - intoMinute;
    if (afterTick && wait < 30000)
        wait += 60000;
    return wait;
}

std::int64_t MsUntilScheduleTick(const Clock& clock, bool afterTick)
{
    return MsUntilScheduleTick(clock.nowMs(), afterTick);
}

} // namespace korvo
