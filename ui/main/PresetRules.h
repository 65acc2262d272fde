#pragma once

#include "platform/Band.h"

#include <functional>
#include <optional>
#include <string>

namespace korvo {

// The lowest of the 16 preset slots that holds no frequency (its frequency
// is negative); -1 when all are used.
int FindFreePresetSlot(const std::function<int(int slot)>& frequencyOf);

// The frequency typed into the "Preset Info" dialog, in kHz: a number as
// "%f" reads it, taken as MHz in FM. None for 0, no number, or a value that
// is no frequency at all (negative, infinite, beyond 10 GHz).
std::optional<int> PresetFrequencyFromText(const std::string& text, Band band);

} // namespace korvo
