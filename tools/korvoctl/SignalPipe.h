#pragma once

// korvoctl's quit signals are the core's, shared with the window.
#include "core/QuitSignals.h"

namespace korvo::ctl {

using SignalPipe = CQuitSignals;

} // namespace korvo::ctl
