#pragma once

#include "platform/Band.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvo::ctl {

// Reading the values of command-line words. Each returns none for a text
// that is not exactly what it expects.

// A whole number >= 0 ("10").
std::optional<std::int64_t> ParseCount(const std::string& text);
// A decimal number ("98.7", "1000").
std::optional<double> ParseDecimal(const std::string& text);

struct Station {
    Band band = kBandFM;
    int kHz = 0;
};

// "98.7" (FM, MHz) or "1000" (AM, kHz); `band` ("FM"/"AM", any case) may
// be empty, and then a number below 200 is FM and one from 200 on is AM.
// None outside the band's range or for an unknown band; `error` says why.
std::optional<Station> ParseStation(const std::string& frequency, const std::string& band,
                                    std::string& error);

// A start time in local time: "YYYY-MM-DD HH:MM", "HH:MM" (the next time
// the clock shows it) or "now". Seconds since 1970.
std::optional<std::int64_t> ParseStart(const std::string& text, std::int64_t now);

// "none", "daily", "weekly", "monthly" (any case) as the Recurrence value.
std::optional<int> ParseRepeat(const std::string& text);

// Where a recording goes: "music", "desktop", "documents" (location
// indexes 0-2) or a file path (index 3, made absolute).
struct Location {
    int index = 0;
    std::string path;
};
Location ParseLocation(const std::string& text);

} // namespace korvo::ctl
