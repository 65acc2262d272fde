#pragma once

#include "ui/desktop/KorvoApp.h"

#include <QStringList>
#include <optional>

namespace korvo {

// korvo-demo's options: --screenshot FILE (with --keep-running the program
// goes on after it), --large, --scheme N (0-5), --time-shift, --drawer,
// --recorded, --preferences and --script (a short session: tune, seek,
// record ten seconds, then a screenshot, printing both files' paths). None
// after printing why, for options it does not know.
std::optional<StartOptions> ParseDemoOptions(const QStringList& arguments);

} // namespace korvo
