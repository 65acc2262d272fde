#pragma once

#include "platform/ResultCodes.h"

namespace korvo {

// Failures of the engine's recording operations that a caller should show
// as they are, beyond the generic codes.

// A broadcast was asked for in the WAV format: the network stream is WMA
// only, so nothing would be served.
inline constexpr HResult E_BROADCAST_NEEDS_WMA = static_cast<HResult>(0x80040201u);

// The text to show for `hr`: the reason for the codes above, null for any
// other code.
const char* DescribeEngineError(HResult hr);

} // namespace korvo
