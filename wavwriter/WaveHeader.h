#pragma once

#include <cstdint>
#include <gst/audio/audio.h>
#include <vector>

namespace korvo {

using ByteBlock = std::vector<std::uint8_t>;

// The wave format block that describes raw audio: an 18-byte WAVEFORMATEX
// (cbSize 0) for mono and stereo, a 40-byte WAVEFORMATEXTENSIBLE with the
// speaker mask beyond two channels. Empty when no wave format can describe it.
ByteBlock BuildWaveFormat(const GstAudioInfo& info);

// Bytes in front of the sample data: "RIFF", size, "WAVE", the "fmt " chunk
// with the format block, and the "data" chunk's id and length.
inline std::uint32_t WaveHeaderLength(const ByteBlock& formatBlock)
{
    return static_cast<std::uint32_t>(28 + formatBlock.size());
}

// The complete header for a file holding dataLength bytes of samples.
ByteBlock BuildWaveHeader(const ByteBlock& formatBlock, std::uint32_t dataLength);

} // namespace korvo
