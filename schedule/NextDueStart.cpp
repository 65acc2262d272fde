#include "schedule/NextDueStart.h"

#include "schedule/Scheduler.h"

namespace korvo {

std::optional<std::int64_t> NextDueStart(const CScheduler& scheduler, std::int64_t now)
{
    // Events are sorted by start; the running one and any that are due now
    // are handled by the minute tick while the machine is awake anyway.
    for (const CSchedEvent* event = scheduler.GetFirstEvent(); event; event = scheduler.GetNextEvent(event))
        if (event->start > now)
            return event->start;
    return std::nullopt;
}

} // namespace korvo
