#pragma once

#include "settings/Preferences.h"

#include <optional>
#include <string>
#include <vector>

namespace korvo::ctl {

// The format a user means by `asked`: a format's mnemonic or description
// in any case ("wav", "WAV Format"), else the start of exactly one
// mnemonic ("best"). Its mnemonic; none when no format or several match.
std::optional<std::string> MatchFormatMnemonic(const std::vector<RecordFormat>& formats,
                                               const std::string& asked);

// The formats korvoctl offers: the stored list, then each built-in format
// whose name the list lacks (a list written before the open formats
// existed), so "flac" works whatever the list holds. The stored list is
// not changed.
std::vector<RecordFormat> OfferedFormats(const CPreferences& preferences);

} // namespace korvo::ctl
