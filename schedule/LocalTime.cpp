#include "schedule/LocalTime.h"

#include <clocale>
#include <ctime>
#include <locale.h>

namespace korvo {

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

std::string FormatLocalTime(std::int64_t t, const char* format)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return {};
    char buffer[128];
    const std::size_t n = strftime_l(buffer, sizeof buffer, format, &tm, CLocale());
    return std::string(buffer, n);
}

std::int64_t AddOneMonth(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&tt, &tm)) {
        tm.tm_mon += 1; // mktime carries December into January and a missing day into the next month
        tm.tm_isdst = -1;
        const std::time_t next = std::mktime(&tm);
        if (next != static_cast<std::time_t>(-1) && next > tt)
            return next;
    }
    // Only reached outside the C library's range: step a plain 31 days.
    return t + 31 * 86400;
}

} // namespace korvo
