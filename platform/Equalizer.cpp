/*
 * Holds the table of built-in equaliser curves and the functions that tidy gains and convert
 * between presets, names, curves and settings. Names, curves and matching all read that one table.
 * Custom has no row in it, so a lookup that finds nothing yields "Custom" or no curve. No state is
 * kept between calls.
 */
#include "platform/Equalizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace korvo {
namespace {

struct PresetEntry {
    EqualizerPreset preset;
    const char* name;
    EqualizerCurve curve;
};

// Bands: 31 62 125 250 500 1k 2k 4k 8k 16k Hz.
constexpr std::array<PresetEntry, kEqualizerPresetCount - 1> kPresets{{
    {EqualizerPreset::Flat, "Flat", {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    // Voices on a narrow AM channel: less rumble and hum, more presence, and
    // the hiss above the channel's audio left down.
    {EqualizerPreset::SpeechAm, "Speech/AM", {-2.5, {-9, -7, -4, -1, 1, 3, 5, 4, 0, -4}}},
    {EqualizerPreset::Music, "Music", {-2.0, {4, 3, 1, 0, -1, -1, 0, 1, 3, 4}}},
    {EqualizerPreset::Bass, "Bass", {-4.0, {8, 7, 5, 3, 1, 0, 0, 0, 0, 0}}},
    {EqualizerPreset::Treble, "Treble", {-4.0, {0, 0, 0, 0, 0, 1, 3, 5, 7, 8}}},
}};

bool SameText(std::string_view a, std::string_view b)
{
    // The size test must come first, because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

double ClampEqualizerGain(double db)
{
    // NaN would pass through std::clamp unchanged, since its comparisons are false.
    if (!std::isfinite(db))
        return std::isnan(db) ? 0.0 : std::copysign(kEqualizerMaxGainDb, db);
    const double clamped = std::clamp(db, -kEqualizerMaxGainDb, kEqualizerMaxGainDb);
    // Rounds to tenths: 3.14 becomes 31.4, then 31, then 3.1.
    return std::round(clamped * 10.0) / 10.0 + 0.0; // + 0.0: no negative zero
}

EqualizerSettings ClampedEqualizer(EqualizerSettings settings)
{
    settings.preampDb = ClampEqualizerGain(settings.preampDb);
    for (double& gain : settings.gainsDb)
        gain = ClampEqualizerGain(gain);
    return settings;
}

const char* EqualizerPresetName(EqualizerPreset preset)
{
    for (const auto& entry : kPresets) {
        if (entry.preset == preset)
            return entry.name;
    }
    return "Custom";
}

std::optional<EqualizerPreset> ParseEqualizerPreset(std::string_view name)
{
    // Walks the enum values rather than the table so that "custom" is found too; the values must
    // run from 0 without gaps.
    for (int i = 0; i < kEqualizerPresetCount; ++i) {
        const auto preset = static_cast<EqualizerPreset>(i);
        if (SameText(name, EqualizerPresetName(preset)))
            return preset;
    }
    return std::nullopt;
}

std::optional<EqualizerCurve> EqualizerPresetCurve(EqualizerPreset preset)
{
    for (const auto& entry : kPresets) {
        if (entry.preset == preset)
            return entry.curve;
    }
    return std::nullopt;
}

EqualizerSettings WithEqualizerPreset(EqualizerSettings settings, EqualizerPreset preset)
{
    settings.preset = preset;
    if (const auto curve = EqualizerPresetCurve(preset)) {
        settings.preampDb = curve->preampDb;
        settings.gainsDb = curve->gainsDb;
    }
    return settings;
}

EqualizerPreset MatchingEqualizerPreset(const EqualizerSettings& settings)
{
    for (const auto& entry : kPresets) {
        // Exact comparison works because the table's values survive clamping unchanged. A gain of
        // 7.96 equals Bass's 8 only once ClampEqualizerGain has rounded it. The stored preset and
        // the latch play no part.
        if (entry.curve.preampDb == settings.preampDb && entry.curve.gainsDb == settings.gainsDb)
            return entry.preset;
    }
    return EqualizerPreset::Custom;
}

} // namespace korvo
