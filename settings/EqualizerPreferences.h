#pragma once

#include "platform/Band.h"
#include "platform/Equalizer.h"

#include <string>

namespace korvo {

class CIniFile;

// The listening equaliser's settings in Preferences.ini, one line for FM and
// one shared by the AM-type bands, since the two sound different:
//   EqualizerFM: (1, Music, -2.000000, 4.000000, 3.000000, ...)
// the latch, the preset's name, the preamp and the ten gains in decibels.
// An older program keeps the lines without knowing them. A missing line
// reads as the equaliser of a new installation (off, Flat); a missing or
// damaged item reads as 0, a gain beyond ±12 dB as the nearest limit, and an
// unknown preset name as the preset the gains match (else Custom).
std::string EqualizerKey(Band band);
EqualizerSettings ReadEqualizer(const CIniFile& store, Band band);
// Changes memory only; the caller saves.
void WriteEqualizer(CIniFile& store, Band band, const EqualizerSettings& settings);

// The stored text and its reading, for the line above.
std::string FormatEqualizer(const EqualizerSettings& settings);
EqualizerSettings ParseEqualizer(const std::string& value);

} // namespace korvo
