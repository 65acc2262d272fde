#pragma once

#include "audio/RepairResult.h"

#include <string>

namespace korvo {

// Completes the ASF header of a WMA file whose writer died before it wrote
// the final header (packet count 0, no duration): a trailing part of a
// packet is cut off, then the file properties (file size, packet count,
// play and send duration, flags) and the data object (size, packet count)
// are set from the whole packets on disk and the time stamps of the last
// of them.
RepairResult RepairAsfFile(const std::string& fileName);

} // namespace korvo
