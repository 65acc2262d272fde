#pragma once

#include "platform/ResultCodes.h"

#include <string>

namespace korvo {

// What the main window tells the user when a scheduled event could not
// start: the engine's own reason (a WAV broadcast), else the scheduler's
// (the file that could not be created, the output that would not start),
// else the generic advice to check the radio.
std::string EventFailureText(HResult lastStartResult, const std::string& startFailure);

} // namespace korvo
