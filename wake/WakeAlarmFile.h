#pragma once

#include <cstdint>
#include <string>

namespace korvo::wake {

// Writes `alarm` (seconds since 1970, 0 to clear) to the RTC wake-alarm node
// at `path`. The kernel refuses a new alarm while one is set, so a time is
// preceded by a 0. False with the reason in `why` when a write fails.
bool WriteWakeAlarm(const std::string& path, std::int64_t alarm, std::string& why);

} // namespace korvo::wake
