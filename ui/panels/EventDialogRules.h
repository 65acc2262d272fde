#pragma once

#include "platform/Band.h"
#include "schedule/SchedEvent.h" // kMaxEventMinutes

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvo {

// The decisions of the event information dialog that need no widget.

// "Non-Recurring", "Daily", "Weekly", "Monthly": index = recurrence.
const std::vector<std::string>& RepeatNames();
// "12", "1" ... "11": index = hour of the half day.
const std::vector<std::string>& HourNames();
// "00", "05" ... "55".
const std::vector<std::string>& MinuteNames();
// "15 min", "30 min", "1 hr", "2 hr".
const std::vector<std::string>& DurationNames();

// The frequency field's text: FM in MHz, other bands in kHz, "%5.1f".
std::string FormatFrequencyField(int kHz, Band band);
// The kHz a frequency field names: FM rounded to the 100 kHz step, other
// bands to the kHz. None when the text does not begin with a number (or
// the number is not a sensible frequency).
std::optional<int> ParseFrequencyField(const std::string& text, Band band);

// The minute a minute field names, as atoi reads it (leading number only;
// 75 rolls over into the next hour); none when the text does not begin
// with a number or it is negative or beyond a day.
std::optional<int> ParseMinuteField(const std::string& text);

// A start time split as the dialog shows it.
struct EventClock {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;
    int hourIndex = 0; // into HourNames
    bool pm = false;
    std::string minute; // "%02d"
};
EventClock SplitLocalStart(std::int64_t start);
// Seconds since 1970 of a local date and time; hours and minutes out of
// range roll over (minute 75 is a quarter past the next hour).
std::int64_t ComposeLocalStart(int year, int month, int day, int hourIndex, bool pm, int minute);

// The duration entry that shows `minutes`, or -1 when none does.
int DurationEntryIndex(int minutes);

// Why the event cannot be stored as the person entered it, or none:
// a name that cannot be part of a file name, a duration under one minute
// or beyond a week.
std::optional<std::string> EventEntryProblem(const std::string& name, int durationMinutes);

inline constexpr char kFrequencyFieldMessage[] =
    "Please enter the frequency as a number (MHz for FM, kHz for AM).";
inline constexpr char kMinuteFieldMessage[] = "Please enter the minute as a number, such as 05 or 30.";

} // namespace korvo
