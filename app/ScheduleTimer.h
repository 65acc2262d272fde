#pragma once

#include <cstdint>

namespace korvo {

class Clock;

// The periods of the programs' two timers (the core's CCoreTimers, which the
// window and korvoctl share). Qt-free so that tests drive them with a
// FakeClock.

// The status timer asks the receiver for a status report this often.
inline constexpr int kStatusTimerPeriodMs = 2000;

// Milliseconds from `nowMs` (since 1970) to one second after the next full
// local minute, when the schedule timer calls the scheduler's Tick. After a
// tick (`afterTick`) the wait is never under 30 s, so a timer that fires a
// little early cannot tick twice in one minute.
std::int64_t MsUntilScheduleTick(std::int64_t nowMs, bool afterTick);
// The same from the clock's present.
std::int64_t MsUntilScheduleTick(const Clock& clock, bool afterTick);

} // namespace korvo
