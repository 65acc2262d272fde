#pragma once

#include <cstdint>
#include <optional>

namespace korvo::wake {

class WakeArranger;

// The one arranger of the process, installed by a program that owns a
// schedule (the window, korvoctl) for as long as it lives; none by default,
// so tests and tools that save a schedule wake nothing. UI thread only.
void InstallWakeArranger(WakeArranger* arranger);

// Called each time the schedule is saved with the start of the next event
// that is not running (none when nothing is due): re-arms the installed
// arranger, if any.
void ScheduleChanged(std::optional<std::int64_t> nextStart);

} // namespace korvo::wake
