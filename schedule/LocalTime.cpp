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

std::optional<std::int64_t> LocalTimeToSeconds(int year, int month, int day, int hour, int minute)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime rolls an impossible date (31 February) over; refuse it instead.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> NextLocalClockTime(int hour, int minute, std::int64_t now)
{
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm today{};
    if (!localtime_r(&t, &today))
        return std::nullopt;
    auto start = LocalTimeToSeconds(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, hour, minute);
    if (start && *start <= now) {
        // Tomorrow: the day after today, whatever month it falls in.
        std::tm next = today;
        next.tm_mday += 1;
        next.tm_hour = 12; // noon never falls into a daylight-saving gap
        next.tm_isdst = -1;
        const std::time_t noon = std::mktime(&next);
        std::tm tomorrow{};
        if (noon == static_cast<std::time_t>(-1) || !localtime_r(&noon, &tomorrow))
            return std::nullopt;
        start =
            LocalTimeToSeconds(tomorrow.tm_year + 1900, tomorrow.tm_mon + 1, tomorrow.tm_mday, hour, minute);
    }
    return start;
}

} // namespace korvo
