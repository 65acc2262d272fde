#include "wake/WakeTime.h"

namespace korvo::wake {

std::optional<std::int64_t> WakeTimeFor(std::int64_t start, std::int64_t now)
{
    if (start <= now)
        return std::nullopt;
    // A start less than the lead away still deserves a wake-up: the machine
    // may be put to sleep in the seconds before it.
    return start - kWakeLeadSeconds > now ? start - kWakeLeadSeconds : start;
}

bool IsAcceptableAlarm(std::int64_t alarm, std::int64_t now)
{
    if (alarm == 0)
        return true;
    // Written so that no sum can overflow, whatever the caller sends.
    return alarm > now && alarm - now <= kMaxAlarmAheadSeconds;
}

} // namespace korvo::wake
