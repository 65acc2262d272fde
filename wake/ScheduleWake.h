#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvo::wake {

class WakeArranger;

// Wakes the machine for the schedule of this program from now on, through
// the session and system buses; `tell` is called once if it cannot (the
// window or korvoctl shows it). Called by the programs that own a schedule
// in their main(); without it (tests, tools) a saved schedule wakes nothing.
void EnableSystemWake(std::function<void(const std::string&)> tell);

// Puts a given arranger in place of the system one (tests); nullptr for none.
void InstallWakeArranger(WakeArranger* arranger);
// The arranger in use, once the schedule has been saved; nullptr if none.
WakeArranger* InstalledWakeArranger();

// Called each time the schedule is saved with the start of the next event
// ahead (none when nothing is due): re-arms the arranger, if any. UI thread
// only, with the Qt application running.
void ScheduleChanged(std::optional<std::int64_t> nextStart);

} // namespace korvo::wake
