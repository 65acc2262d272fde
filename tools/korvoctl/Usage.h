#pragma once

#include <string>

namespace korvo::ctl {

// The text of --help: commands, options and exit codes.
const std::string& UsageText();

} // namespace korvo::ctl
