#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvo {

// The listening equaliser as every layer speaks of it: ten bands an octave
// apart, each a gain in decibels, a preamp before them, an on/off latch and
// the preset the gains came from. Recording, broadcast and the time-shift
// buffer never pass through it.
inline constexpr int kEqualizerBandCount = 10;
// The bands' nominal centres as a listener reads them, 31 Hz to 16 kHz.
inline constexpr std::array<int, kEqualizerBandCount> kEqualizerBandHz{31,   62,   125,  250,  500,
                                                                       1000, 2000, 4000, 8000, 16000};
inline constexpr double kEqualizerMaxGainDb = 12.0;

enum class EqualizerPreset : int {
    Flat = 0,
    SpeechAm,
    Music,
    Bass,
    Treble,
    Custom, // gains the user set that match no preset
};
inline constexpr int kEqualizerPresetCount = 6;

struct EqualizerSettings {
    bool on = false;
    EqualizerPreset preset = EqualizerPreset::Flat;
    double preampDb = 0.0;
    std::array<double, kEqualizerBandCount> gainsDb{};

    bool operator==(const EqualizerSettings&) const = default;
};

// A gain the equaliser can take: within ±12 dB, a value that is not a number
// reads as 0 dB, and tenths of a decibel are the finest step kept (what the
// settings file stores).
double ClampEqualizerGain(double db);
// Every gain and the preamp clamped.
EqualizerSettings ClampedEqualizer(EqualizerSettings settings);

// "Flat", "Speech/AM", "Music", "Bass", "Treble", "Custom".
const char* EqualizerPresetName(EqualizerPreset preset);
// The preset whose name equals `name` regardless of case; none otherwise.
std::optional<EqualizerPreset> ParseEqualizerPreset(std::string_view name);

// The preamp and gains of a named preset (Custom: none). Boosting presets
// lower the preamp by their largest boost's half, so loud programmes keep
// their headroom.
struct EqualizerCurve {
    double preampDb;
    std::array<double, kEqualizerBandCount> gainsDb;
};
std::optional<EqualizerCurve> EqualizerPresetCurve(EqualizerPreset preset);
// `settings` with a preset's curve in place; the latch stays as it was.
// Custom keeps the gains as they are.
EqualizerSettings WithEqualizerPreset(EqualizerSettings settings, EqualizerPreset preset);
// The named preset whose curve equals these gains and preamp, else Custom.
EqualizerPreset MatchingEqualizerPreset(const EqualizerSettings& settings);

} // namespace korvo
