#pragma once

#include "platform/Equalizer.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

namespace korvo {

// The equaliser panel's decisions, apart from its widgets: how a fader maps
// to a gain, what a move, a preset or the latch makes of the settings, which
// stored settings the panel shows for a band, and where it docks.
namespace EqualizerPanelRules {

// A fader runs from -120 to +120: tenths of a decibel, +12 dB at the top.
inline constexpr int kFaderMaximum = 120;
inline constexpr int kFaderSingleStep = 5; // an arrow key: 0.5 dB
inline constexpr int kFaderPageStep = 30;  // a click beside the cap: 3 dB
// The faders by index: the preamp, then bands 0-9.
inline constexpr int kPreampFader = 0;
inline constexpr int kFaderCount = kEqualizerBandCount + 1;

int FaderPositionFor(double gainDb);
double GainFor(int faderPosition);

// A fader moved to `position`: the gain (or the preamp) changes, and the
// preset becomes the one the curve now matches, Custom for most.
EqualizerSettings MoveFader(EqualizerSettings settings, int fader, int position);
// The position fader `fader` shows for `settings`.
int FaderPosition(const EqualizerSettings& settings, int fader);
// A preset chosen from the combo (its index is the preset's number); an
// index outside the presets changes nothing.
EqualizerSettings ChoosePreset(EqualizerSettings settings, int index);
EqualizerSettings SetLatch(EqualizerSettings settings, bool on);

// The combo's entries, in preset order.
std::string PresetEntry(int index);
// "31", "62", ... "1k", ... "16k" under the faders; "Pre" under the preamp.
std::string FaderCaption(int fader);
// What a person hears a fader's name as: "Preamp", "31 Hz", "1 kHz".
std::string FaderName(int fader);
// The gain at a fader position, as shown and spoken: "+3.5 dB", "-12.0 dB".
std::string GainText(int faderPosition);
// A fader's tooltip: "1 kHz: +3.5 dB".
std::string FaderTip(int fader, const EqualizerSettings& settings);

// Where the panel docks: under the time-shift panel while that is shown
// (both hang under the main window, one below the other), else under the
// main window.
QPoint DockedTopLeft(const QRect& mainWindow, std::optional<QRect> timeShiftPanel, QSize panel);

} // namespace EqualizerPanelRules
} // namespace korvo
