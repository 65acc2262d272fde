#pragma once

#include <cstdint>

namespace korvo {

// The volume slider (positions 0-50) against the engine's volume in
// hundredths of a decibel: a logarithmic scale, 50 is -100 (-1 dB) and 0 is
// -10000 (silence). The Up and Down steps may go past the slider's top, up
// to position 99, so the loudest volumes are reached by key only.
namespace VolumeScale {

inline constexpr int kSliderMaximum = 50;

// The volume the slider at `position` sets.
std::int32_t VolumeAt(int position);
// The position one Up step leads to (at most 99).
int StepUp(int position);
// The position one Down step leads to (at least 0, at most 92).
int StepDown(int position);
// The volume a key step to `position` sets (rounded rather than truncated).
std::int32_t StepVolume(int position);
// Where the slider shows `volume`, within 0-100 (the slider clamps it
// further to its range).
int PositionOf(std::int32_t volume);

} // namespace VolumeScale
} // namespace korvo
