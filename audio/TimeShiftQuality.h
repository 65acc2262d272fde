#pragma once

#include <cstdint>

namespace korvo {

// The time-shift quality index (0-3) as the buffer takes it: 0, 5, 40, 100;
// any other index counts as 5.
std::uint32_t TimeShiftQualityValue(int index);

// Seconds of audio that 1000 units of 1024 bytes hold at a quality index:
// 140, 120, 70, 5.5; -1 for an index outside 0-3.
double TimeShiftSecondsPerThousandUnits(int index);

// Buffer size in units of 1024 bytes for `minutes` of audio at a quality
// index: minutes x 60 / seconds x 1000, truncated. An index outside 0-3 is
// taken as 1, and the result is limited so that units x 1024 fits 32 bits.
std::uint32_t TimeShiftBufferUnits(double minutes, int index);

} // namespace korvo
