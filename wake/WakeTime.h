#pragma once

#include <cstdint>
#include <optional>

namespace korvo::wake {

// How long before an event's start the machine is woken, so the program has
// resumed, found the receiver and settled before the first minute.
constexpr std::int64_t kWakeLeadSeconds = 120;
// The furthest ahead the RTC alarm may be set: an alarm months away on a
// clock that drifts is more likely a mistake than a plan.
constexpr std::int64_t kMaxAlarmAheadSeconds = 31 * 24 * 60 * 60;

// When to wake for an event starting at `start` (seconds since 1970), given
// the time `now`: the lead before the start, or the start itself when the
// lead has already begun. None when the start is not in the future.
std::optional<std::int64_t> WakeTimeFor(std::int64_t start, std::int64_t now);

// The one rule the privileged helper applies to every alarm it is asked
// for: 0 (clear), or a time after now and no more than 31 days ahead.
bool IsAcceptableAlarm(std::int64_t alarm, std::int64_t now);

} // namespace korvo::wake
