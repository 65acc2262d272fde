/*
 * Turns fader positions into equaliser settings, and settings back into positions, texts and a
 * docking point, without touching a widget. The functions keep no state: settings come in by value
 * and a changed copy goes out, so the caller must store what it gets back. An index outside the
 * faders or presets leaves the settings unchanged, or gives position 0 or an empty text.
 */
#include "ui/panels/EqualizerPanelRules.h"

#include "ui/skin/WindowDock.h"

#include <cmath>
#include <cstdio>

namespace korvo::EqualizerPanelRules {

int FaderPositionFor(double gainDb)
{
    // Rounds to the nearest tenth: 3.46 dB becomes 34.6 and then position 35, where a bare cast
    // would give 34.
    return static_cast<int>(std::lround(ClampEqualizerGain(gainDb) * 10.0));
}

double GainFor(int faderPosition)
{
    return ClampEqualizerGain(faderPosition / 10.0);
}

EqualizerSettings MoveFader(EqualizerSettings settings, int fader, int position)
{
    if (fader < 0 || fader >= kFaderCount)
        return settings;
    // Index 0 is the preamp, so bands sit one lower in the array: fader 3 at position 35 puts 3.5
    // dB in gainsDb[2].
    if (fader == kPreampFader)
        settings.preampDb = GainFor(position);
    else
        settings.gainsDb[static_cast<std::size_t>(fader - 1)] = GainFor(position);
    // Matched after the gain is written, so the preset describes the new curve.
    settings.preset = MatchingEqualizerPreset(settings);
    return settings;
}

int FaderPosition(const EqualizerSettings& settings, int fader)
{
    if (fader < 0 || fader >= kFaderCount)
        return 0;
    return FaderPositionFor(fader == kPreampFader ? settings.preampDb
                                                  : settings.gainsDb[static_cast<std::size_t>(fader - 1)]);
}

EqualizerSettings ChoosePreset(EqualizerSettings settings, int index)
{
    if (index < 0 || index >= kEqualizerPresetCount)
        return settings;
    return WithEqualizerPreset(settings, static_cast<EqualizerPreset>(index));
}

EqualizerSettings SetLatch(EqualizerSettings settings, bool on)
{
    settings.on = on;
    return settings;
}

std::string PresetEntry(int index)
{
    if (index < 0 || index >= kEqualizerPresetCount)
        return {};
    return EqualizerPresetName(static_cast<EqualizerPreset>(index));
}

std::string FaderCaption(int fader)
{
    if (fader == kPreampFader)
        return "Pre";
    if (fader < 1 || fader >= kFaderCount)
        return {};
    const int hz = kEqualizerBandHz[static_cast<std::size_t>(fader - 1)];
    return hz >= 1000 ? std::to_string(hz / 1000) + "k" : std::to_string(hz);
}

std::string FaderName(int fader)
{
    if (fader == kPreampFader)
        return "Preamp";
    if (fader < 1 || fader >= kFaderCount)
        return {};
    const int hz = kEqualizerBandHz[static_cast<std::size_t>(fader - 1)];
    return hz >= 1000 ? std::to_string(hz / 1000) + " kHz" : std::to_string(hz) + " Hz";
}

std::string GainText(int faderPosition)
{
    char gain[32];
    // The plus flag signs zero too: position 0 reads "+0.0 dB".
    std::snprintf(gain, sizeof gain, "%+.1f dB", faderPosition / 10.0);
    return gain;
}

std::string FaderTip(int fader, const EqualizerSettings& settings)
{
    return FaderName(fader) + ": " + GainText(FaderPosition(settings, fader));
}

QPoint DockedTopLeft(const QRect& mainWindow, std::optional<QRect> timeShiftPanel, QSize panel)
{
    return WindowDock::DockedTopLeft(timeShiftPanel ? *timeShiftPanel : mainWindow, panel);
}

} // namespace korvo::EqualizerPanelRules
