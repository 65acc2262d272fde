/*
 * Holds the event dialog's rules as free functions without widgets: the texts of its lists, the
 * reading and writing of its entry fields, and the checks on an entry. No state is shared apart
 * from constant lists. A start time goes through SplitLocalStart to become what the dialog shows
 * and through ComposeLocalStart to become seconds again, both in the local time zone. The parsers
 * answer with nullopt for unusable text, and EventEntryProblem with the message to show.
 */
#include "ui/panels/EventDialogRules.h"

#include "ui/panels/PreferencesRules.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace korvo {

namespace {

// The longest file name most Linux file systems take, and what the
// recording's name adds to the event name ("_Tue_12_15_09_30.wma").
constexpr std::size_t kMaxFileName = 255;
// Four characters for the weekday part, twelve for the four number parts and four for the
// extension, which leaves 255 - 20 = 235 for the event name.
constexpr std::size_t kRecordingNameSuffix = 20;

} // namespace

const std::vector<std::string>& RepeatNames()
{
    static const std::vector<std::string> names{"Non-Recurring", "Daily", "Weekly", "Monthly"};
    return names;
}

const std::vector<std::string>& HourNames()
{
    // The order lets an index serve as the hour of the half day: "12" comes first because midnight
    // and noon are hour 0.
    static const std::vector<std::string> names{"12", "1", "2", "3", "4",  "5",
                                                "6",  "7", "8", "9", "10", "11"};
    return names;
}

const std::vector<std::string>& MinuteNames()
{
    static const std::vector<std::string> names{"00", "05", "10", "15", "20", "25",
                                                "30", "35", "40", "45", "50", "55"};
    return names;
}

const std::vector<std::string>& DurationNames()
{
    static const std::vector<std::string> names{"15 min", "30 min", "1 hr", "2 hr"};
    return names;
}

std::string FormatFrequencyField(int kHz, Band band)
{
    const double value = IsFmBand(band) ? kHz / 1000.0 : static_cast<double>(kHz);
    return FormatOneDecimal(value, 5);
}

std::optional<int> ParseFrequencyField(const std::string& text, Band band)
{
    // A point whatever the locale: the field is written that way too.
    const std::optional<double> read = ReadLeadingNumber(text);
    // Writing the test as !(x > 0) turns away NaN along with zero and negatives. The upper bound
    // keeps the conversion inside int: 1e6 as FM becomes 1,000,000,000.
    if (!read || !(*read > 0) || *read > 1e6)
        return std::nullopt;
    const double number = *read;
    // For FM, 98.75 gives 987.5 + 0.5 = 988 tenths, so 98800 kHz.
    if (IsFmBand(band))
        return static_cast<int>(std::trunc(number * 10 + 0.5)) * 100;
    return static_cast<int>(std::trunc(number + 0.5));
}

std::optional<int> ParseMinuteField(const std::string& text)
{
    const std::optional<int> minute = ReadLeadingInt(text);
    // 1440 itself is still accepted; ComposeLocalStart carries it over into the next day.
    if (!minute || *minute < 0 || *minute > 24 * 60)
        return std::nullopt;
    return minute;
}

EventClock SplitLocalStart(std::int64_t start)
{
    const std::time_t t = static_cast<std::time_t>(start);
    std::tm local{};
    localtime_r(&t, &local);
    EventClock clock;
    clock.year = local.tm_year + 1900;
    clock.month = local.tm_mon + 1;
    clock.day = local.tm_mday;
    // Hour 0 becomes index 0 AM, hour 12 index 0 PM and hour 15 index 3 PM.
    clock.pm = local.tm_hour >= 12;
    clock.hourIndex = clock.pm ? local.tm_hour - 12 : local.tm_hour;
    char minute[8];
    std::snprintf(minute, sizeof minute, "%02d", local.tm_min);
    clock.minute = minute;
    return clock;
}

std::int64_t ComposeLocalStart(int year, int month, int day, int hourIndex, bool pm, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hourIndex + (pm ? 12 : 0);
    local.tm_min = minute;
    local.tm_sec = 0;
    // A negative value makes mktime work out itself whether daylight saving time applies on that
    // date; 0 would shift summer starts by the saving.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

int DurationEntryIndex(int minutes)
{
    // The results are positions in DurationNames(), so a change to that list must be made here
    // too. A length such as 45 has no entry.
    switch (minutes) {
    case 15:
        return 0;
    case 30:
        return 1;
    case 60:
        return 2;
    case 120:
        return 3;
    default:
        return -1;
    }
}

std::optional<std::string> EventEntryProblem(const std::string& name, int durationMinutes)
{
    if (name.size() + kRecordingNameSuffix > kMaxFileName)
        return "The name is too long to name a recording file. Please use at most " +
               std::to_string(kMaxFileName - kRecordingNameSuffix) + " characters.";
    for (char c : name) {
        // The cast matters where char is signed: bytes of UTF-8 letters would otherwise be
        // negative and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::string(
                "The name cannot contain control characters, because it names the recording file.");
    }
    if (durationMinutes < 1)
        return std::string("Please enter a duration of at least one minute, such as \"30 min\" or \"1 hr\".");
    if (durationMinutes > kMaxEventMinutes)
        return "An event can last at most one week (" + std::to_string(kMaxEventMinutes) + " min).";
    return std::nullopt;
}

} // namespace korvo
