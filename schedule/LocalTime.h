#pragma once

#include <cstdint>
#include <optional>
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

// A local date and clock time (month 1-12, day 1-31, hour 0-23, minute 0-59)
// as seconds since 1970, daylight saving decided by the C library. None for
// a date the calendar lacks (31 February) or a value out of range; a clock
// time that a daylight-saving change skips comes out shifted by the C library.
std::optional<std::int64_t> LocalTimeToSeconds(int year, int month, int day, int hour, int minute);

// The next time after `now` at which the local clock shows hour:minute
// (later today, else tomorrow).
std::optional<std::int64_t> NextLocalClockTime(int hour, int minute, std::int64_t now);

} // namespace korvo
