/*
 * Stores equalizer settings as one parenthesised list per band group, with one key for FM and
 * another for the other bands. The list holds the on flag, preset name, preamp and then the gains,
 * and FormatEqualizer and ParseEqualizer must agree on that order. Values are clamped on the way
 * out and again on the way in, so hand-edited numbers are limited too.
 */
#include "settings/EqualizerPreferences.h"

#include "settings/IniFile.h"
#include "settings/IniNumbers.h"
#include "settings/IniTuple.h"

namespace korvo {
namespace {

constexpr int kLatchItem = 0;
constexpr int kPresetItem = 1;
constexpr int kPreampItem = 2;
constexpr int kFirstGainItem = 3;

// A missing item counts as 0.0, so a list cut short still parses.
double GainAt(const CIniTuple& list, int item)
{
    std::string text;
    if (!list.GetStringAt(item, text))
        return 0.0;
    return ClampEqualizerGain(ParseIniDouble(text));
}

} // namespace

std::string EqualizerKey(Band band)
{
    return IsFmBand(band) ? "EqualizerFM" : "EqualizerAM";
}

EqualizerSettings ReadEqualizer(const CIniFile& store, Band band)
{
    if (!store.HasKey(EqualizerKey(band)))
        return EqualizerSettings{};
    return ParseEqualizer(store.GetString(EqualizerKey(band)));
}

void WriteEqualizer(CIniFile& store, Band band, const EqualizerSettings& settings)
{
    store.SetString(EqualizerKey(band), FormatEqualizer(settings));
}

std::string FormatEqualizer(const EqualizerSettings& settings)
{
    const EqualizerSettings clamped = ClampedEqualizer(settings);
    std::string text = "(";
    text += FormatIniInt(clamped.on ? 1 : 0) + ", " + EqualizerPresetName(clamped.preset) + ", " +
            FormatIniDouble(clamped.preampDb);
    for (const double gain : clamped.gainsDb)
        text += ", " + FormatIniDouble(gain);
    return text + ")";
}

EqualizerSettings ParseEqualizer(const std::string& value)
{
    const CIniTuple list(value);
    EqualizerSettings settings;
    int latch = 0;
    list.GetIntAt(kLatchItem, latch);
    settings.on = latch != 0;
    settings.preampDb = GainAt(list, kPreampItem);
    // Band 0 comes from item 3, band 1 from item 4, and so on.
    for (int band = 0; band < kEqualizerBandCount; ++band)
        settings.gainsDb[static_cast<std::size_t>(band)] = GainAt(list, kFirstGainItem + band);

    std::string name;
    list.GetStringAt(kPresetItem, name);
    const auto named = ParseEqualizerPreset(name);
    // A named preset whose curve the stored gains no longer follow (edited
    // by hand, or clamped) is the user's own curve now.
    const EqualizerPreset matching = MatchingEqualizerPreset(settings);
    // Custom stays Custom even if the gains happen to equal a preset's curve. Any other name
    // survives only when it agrees with the match, and an unrecognised name gives way to it.
    settings.preset = named && (*named == EqualizerPreset::Custom || *named == matching) ? *named : matching;
    return settings;
}

} // namespace korvo
