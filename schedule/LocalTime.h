#pragma once

#include <cstdint>
#include <string>

namespace korvo {

// Local-time helpers of the scheduler. They follow TZ through the C library.

// strftime of `t` in local time with the "C" locale's names, so that day
// abbreviations in file names read "Fri" whatever the user's locale is.
std::string FormatLocalTime(std::int64_t t, const char* format);

// The same local date and clock time one calendar month later, daylight
// saving decided by the C library. A day the month lacks rolls over into the
// next month (31 January becomes 3 March in a common year).
std::int64_t AddOneMonth(std::int64_t t);

} // namespace korvo
