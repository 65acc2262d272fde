#include "settings/IniNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace korvo {

std::int32_t ParseIniInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsIniSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate as a negative number so INT32_MIN needs no special case.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 - (text[i] - '0');
        if (value < kMin)
            value = kMin - 1; // saturated; keep it there
    }
    if (negative)
        return static_cast<std::int32_t>(value < kMin ? kMin : value);
    if (value < -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(-value);
}

double ParseIniDouble(const std::string& text)
{
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod stops at the first NUL, as atof on the same bytes would.
    return cLocale ? ::strtod_l(text.c_str(), nullptr, cLocale) : ::strtod(text.c_str(), nullptr);
}

std::string FormatIniInt(std::int64_t value)
{
    return std::to_string(value);
}

std::string FormatIniDouble(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[400]; // the largest double has 309 integer digits
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return "0.000000";
    return std::string(buffer, end);
}

} // namespace korvo
