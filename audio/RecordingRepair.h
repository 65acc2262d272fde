#pragma once

#include "audio/RepairResult.h"

#include <string>

namespace korvo {

// Makes a recording that was cut short (the program killed, the disk or the
// file size limit reached) a file players read to its end. The kind is
// taken from the content, not the name: a WAV header gets the lengths of
// the whole frames on disk, a WMA (ASF) file the packet count, sizes and
// duration of its whole packets, a FLAC file its total sample count, an
// Ogg Opus file its last whole page marked as the end, an MP3 file its
// Xing frame's counts; a torn last frame, packet or page is cut off. Meant for start-up, on the recordings
// the last run may have left open; a complete file is left as it is (Intact).
RepairResult RepairRecording(const std::string& fileName);

// "repaired", "intact", "not a recording", "failed": for logs and messages.
const char* DescribeRepairResult(RepairResult result);

} // namespace korvo
