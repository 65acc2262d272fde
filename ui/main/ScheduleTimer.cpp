/*
 * Works out the delay to the next schedule tick from the local clock's seconds.
 */
#include "ui/main/ScheduleTimer.h"

#include "platform/Clock.h"

#include <ctime>

namespace korvo {

int MsUntilScheduleTick(const Clock& clock)
{
    const std::time_t now = static_cast<std::time_t>(clock.now());
    std::tm local{};
    localtime_r(&now, &local);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second counts as 59
    // Second 0 gives 61000 ms, second 59 gives 2000.
    return (61 - second) * 1000;
}

} // namespace korvo
