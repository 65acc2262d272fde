/*
 * Reads the system's wall clock in seconds or milliseconds; either may jump when the clock is set.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace korvo {

std::int64_t SystemClock::now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace korvo
