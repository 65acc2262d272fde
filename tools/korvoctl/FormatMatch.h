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

} // namespace korvo::ctl
