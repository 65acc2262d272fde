#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::ctl {

// The length of a scheduled event as `schedule add --duration` takes it, in
// whole minutes from 1 to seven days:
//   "90"            minutes, the unit when none is given
//   "90m", "90 min" minutes ("m", "min", "mins", "minute", "minutes")
//   "2h", "2 hours" hours ("h", "hr", "hrs", "hour", "hours")
//   "1h30m", "1 hr 30 min", "1h30"
//                   hours, then minutes; a bare number after hours counts
//                   minutes
//   "1.5 hr"        a decimal point (never a comma) when the result is a
//                   whole number of minutes
//   "1:30"          hours and two-digit minutes
// Units are read in any case. Anything else gives none, with `error`
// naming what is wrong ("unknown unit 'sec'", "',' is not part of a
// length", "longer than seven days").
std::optional<std::int32_t> ParseEventLength(std::string_view text, std::string& error);

// "45 min", "2 h", "1 h 30 min": a length as korvoctl echoes it.
std::string EventLengthText(std::int32_t minutes);

} // namespace korvo::ctl
