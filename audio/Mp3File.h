#pragma once

#include "audio/RepairResult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// An MP3 file whose writer died, so its length header (the Xing frame in
// front of the audio, which xingmux completes only at the end) counts
// nothing: a torn last frame is cut off, then the Xing frame gets the frame
// count, the byte count and the seek table of the frames on disk. A file
// without a Xing frame only loses its torn frame.
RepairResult RepairMp3File(const std::string& fileName);

// Seconds of an MP3 file from its Xing frame count, else from counting its
// frames. None when the bytes hold no MPEG audio frames.
std::optional<double> Mp3Seconds(const std::uint8_t* data, std::size_t size);

// Whether the bytes start as an MP3 file: an ID3v2 tag or a frame header.
bool LooksLikeMp3(const std::uint8_t* data, std::size_t size);

} // namespace korvo
