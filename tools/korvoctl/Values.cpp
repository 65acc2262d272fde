/*
 * Turns single command-line words into typed values. The two strict number readers carry the rest:
 * clock times and dates are cut into fixed slices that go through ParseCount, and frequencies go
 * through ParseDecimal. Callers see a bad word as an empty optional. ParseStation adds a message
 * for the user, while ParseLocation has no failure result, because a word it does not know counts
 * as a path. No state is kept between calls.
 */
#include "tools/korvoctl/Values.h"

#include "schedule/LocalTime.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace korvo::ctl {
namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "HH:MM" at [0, 5) of `text`.
bool ReadClock(const std::string& text, int& hour, int& minute)
{
    // The length test comes first, so the index and both slices below stay in bounds. The outputs
    // are written only once both halves have passed.
    if (text.size() != 5 || text[2] != ':')
        return false;
    auto h = ParseCount(text.substr(0, 2));
    auto m = ParseCount(text.substr(3, 2));
    if (!h || !m || *h > 23 || *m > 59)
        return false;
    hour = static_cast<int>(*h);
    minute = static_cast<int>(*m);
    return true;
}

std::optional<std::int64_t> ParseDateTime(const std::string& text)
{
    // YYYY-MM-DD HH:MM
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || (text[10] != ' ' && text[10] != 'T'))
        return std::nullopt;
    auto year = ParseCount(text.substr(0, 4));
    auto month = ParseCount(text.substr(5, 2));
    auto day = ParseCount(text.substr(8, 2));
    int hour = 0, minute = 0;
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31 ||
        !ReadClock(text.substr(11), hour, minute))
        return std::nullopt;
    return LocalTimeToSeconds(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), hour,
                              minute);
}

std::optional<std::int64_t> NextClockTime(const std::string& text, std::int64_t now)
{
    int hour = 0, minute = 0;
    if (!ReadClock(text, hour, minute))
        return std::nullopt;
    return NextLocalClockTime(hour, minute, now);
}

} // namespace

std::optional<std::int64_t> ParseCount(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, so " 10" and "+10" fail. "10x" fails
    // because ptr stops at the x, and a number too large for 64 bits fails through ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format leaves exponents unread: "1e3" stops at the e and is refused. A minus sign
    // is accepted here, so ParseStation tests for a positive value itself.
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<Station> ParseStation(const std::string& frequency, const std::string& band, std::string& error)
{
    const auto value = ParseDecimal(frequency);
    if (!value || *value <= 0) {
        error = "'" + frequency + "' is not a frequency";
        return std::nullopt;
    }
    const std::string name = Lower(band);
    if (!name.empty() && name != "fm" && name != "am") {
        error = "unknown band '" + band + "' (FM or AM)";
        return std::nullopt;
    }
    const bool fm = name.empty() ? *value < 200 : name == "fm";
    Station station;
    station.band = fm ? kBandFM : kBandAM;
    // Adding a half before the cast rounds to the nearest kHz: 98.7 becomes 98700.5 and then
    // 98700, even if the product falls just below 98700.
    station.kHz = static_cast<int>(fm ? *value * 1000.0 + 0.5 : *value + 0.5);
    const BandRange& range = GetBandRange(station.band);
    if (!range.Contains(station.kHz)) {
        char text[80];
        if (fm)
            std::snprintf(text, sizeof text, "FM frequencies run from %.1f to %.1f MHz",
                          range.minKHz / 1000.0, range.maxKHz / 1000.0);
        else
            std::snprintf(text, sizeof text, "AM frequencies run from %d to %d kHz", range.minKHz,
                          range.maxKHz);
        error = text;
        return std::nullopt;
    }
    return station;
}

std::optional<std::int64_t> ParseStart(const std::string& text, std::int64_t now)
{
    // Lower works on a copy used for this comparison alone; ParseDateTime gets the text as typed
    // and expects a capital T.
    if (Lower(text) == "now")
        return now;
    if (text.size() == 5)
        return NextClockTime(text, now);
    return ParseDateTime(text);
}

std::optional<int> ParseRepeat(const std::string& text)
{
    static const char* const kNames[] = {"none", "daily", "weekly", "monthly"};
    const std::string name = Lower(text);
    // The position in kNames is the returned value, so the order of the names must not change.
    for (int i = 0; i < 4; ++i) {
        if (name == kNames[i])
            return i;
    }
    return std::nullopt;
}

Location ParseLocation(const std::string& text)
{
    static const char* const kNames[] = {"music", "desktop", "documents"};
    const std::string name = Lower(text);
    for (int i = 0; i < 3; ++i) {
        if (name == kNames[i])
            return {i, {}};
    }
    // A bare "music" has already matched above; "./music" gets here and names a file. If no
    // absolute path can be formed, the text is kept as typed.
    std::error_code ec;
    auto absolute = std::filesystem::absolute(text, ec);
    return {3, ec ? text : absolute.lexically_normal().string()};
}

} // namespace korvo::ctl
