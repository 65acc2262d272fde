#pragma once

#include <cstdint>
#include <string>

namespace korvo {

// Number conversions of the settings files. They behave like the C library's
// atoi, atof, "%d" and "%f", but always in the "C" locale: the files must read
// the same whatever locale the desktop (or Qt) has switched the process to.

// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 when there are none. Values beyond 32 bits saturate.
std::int32_t ParseIniInt(const std::string& text);

// The same as atof (strtod): decimal or hexadecimal, "inf", "nan"; 0.0 if none.
double ParseIniDouble(const std::string& text);

std::string FormatIniInt(std::int64_t value); // "%d"
std::string FormatIniDouble(double value);    // "%f": six decimals

// White space as the C library's isspace in the "C" locale.
constexpr bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace korvo
