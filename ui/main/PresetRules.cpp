/*
 * Finds the first free preset slot, marked by a negative frequency, and turns typed frequency text
 * into whole kHz.
 */
#include "ui/main/PresetRules.h"

#include "settings/IniNumbers.h"
#include "settings/Preferences.h"

#include <cmath>

namespace korvo {

int FindFreePresetSlot(const std::function<int(int slot)>& frequencyOf)
{
    for (int slot = 0; slot < CPreferences::kPresetCount; ++slot)
        if (frequencyOf(slot) < 0)
            return slot;
    return -1;
}

std::optional<int> PresetFrequencyFromText(const std::string& text, Band band)
{
    double value = ParseIniDouble(text);
    // FM text is in MHz, so 101.1 ends as 101100; other bands are read as kHz.
    if (IsFmBand(band))
        value *= 1000;
    // Rounded: 101.1 MHz is 101099.99... kHz in binary.
    if (!std::isfinite(value) || value < 0.5 || value > 1e7)
        return std::nullopt;
    return static_cast<int>(value + 0.5);
}

} // namespace korvo
