#pragma once

#include <optional>
#include <string>

namespace korvo {

// Seconds of audio a recording's header says it holds: a WAV file's data
// length over its byte rate, a WMA (ASF) file's play duration less its
// preroll, a FLAC file's STREAMINFO total, an Ogg Opus file's last granule
// position less its pre-skip, an MP3 file's frames (its Xing count). None when the file is of neither kind or
// its header cannot be read. Used after a repair, when the header describes the audio on disk.
std::optional<double> RecordingSeconds(const std::string& fileName);

} // namespace korvo
