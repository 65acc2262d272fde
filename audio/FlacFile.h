#pragma once

#include "audio/RepairResult.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// What a FLAC file holds, found by walking its frames: where the audio
// frames start, where the last whole one ends (its CRC-16 checks out) and
// how many samples the whole frames carry, beside what STREAMINFO says.
struct FlacScan {
    std::size_t framesStart = 0;
    std::size_t wholeFramesEnd = 0;
    std::uint64_t samples = 0;
    std::uint64_t statedSamples = 0; // STREAMINFO's total (0: unknown)
    std::uint32_t sampleRate = 0;
    std::size_t streamInfoOffset = 0; // of STREAMINFO's body
};

// None when the bytes are not a FLAC stream with STREAMINFO first.
std::optional<FlacScan> ScanFlac(const std::uint8_t* data, std::size_t size);

// A FLAC file whose writer died: a torn last frame is cut off and
// STREAMINFO's total sample count set to the samples of the whole frames
// (flacenc writes it, and the MD5 sum, only at the end; the sum stays
// zero, which readers take as unknown).
RepairResult RepairFlacFile(const std::string& fileName);

// Seconds STREAMINFO gives (total samples over the rate); none when unknown.
std::optional<double> FlacSeconds(const std::uint8_t* data, std::size_t size);

} // namespace korvo
