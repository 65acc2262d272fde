#pragma once

#include <cstdint>
#include <gst/audio/audio.h>
#include <string>
#include <utility>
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

// The parts of a header beyond the format: a "LIST" chunk of text fields
// before the data, and room for an RF64 size chunk, so a recording can
// pass 4 GiB without moving its samples.
//
//   "RIFF" size "WAVE" ["JUNK" 28 zero bytes] "fmt " F format[F]
//   ["LIST" L "INFO" fields] "data" length
//
// Past 4 GiB (a RIFF size above riffLimit) the same bytes become RF64
// (EBU Tech 3306): "RF64" 0xFFFFFFFF "WAVE", the JUNK chunk turns into
// "ds64" with the 64-bit RIFF size, data length and sample count, and the
// data chunk's length reads 0xFFFFFFFF.
struct WaveHeaderLayout {
    ByteBlock format;
    ByteBlock info; // the LIST chunk's body ("INFO" and its fields); empty: none
    bool reserveDs64 = false;
};

inline constexpr std::uint32_t kDs64BodySize = 28;

// Bytes in front of the sample data for a layout.
std::uint32_t WaveHeaderLength(const WaveHeaderLayout& layout);

// The complete header for `dataLength` bytes of samples: RIFF while the
// RIFF size stays at or below riffLimit (or without reserved room), RF64
// beyond.
ByteBlock BuildWaveHeader(const WaveHeaderLayout& layout, std::uint64_t dataLength,
                          std::uint64_t riffLimit = UINT32_MAX);

// An INFO list's body from four-character ids and UTF-8 texts
// ({"INAM", "News"}): "INFO", then each field with a terminating zero,
// padded to an even size. Empty texts are left out; empty when none is left.
ByteBlock BuildInfoList(const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace korvo
