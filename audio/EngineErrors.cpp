/*
 * Turns an engine code into fixed text in static storage, which callers must not free.
 */
#include "audio/EngineErrors.h"

namespace korvo {

const char* DescribeEngineError(HResult hr)
{
    switch (hr) {
    case E_BROADCAST_NEEDS_WMA:
        return "WAV recordings cannot be broadcast: the network stream is WMA only; choose a WMA format.";
    default:
        return nullptr;
    }
}

} // namespace korvo
