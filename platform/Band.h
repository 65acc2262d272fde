#pragma once

#include <string>

namespace korvo {

// The receiver's bands, as the radio, the settings files and the schedule use
// them. FM is 0; every other value is an AM-type band (the program itself
// switches between FM and AM only; the others come from stored presets).
enum Band : int {
    kBandFM = 0,
    kBandMW = 1,
    kBandLW = 2,
    kBandSW = 3,
    kBandAM = 4,
};

inline bool IsFmBand(int band) { return band == kBandFM; }

// "FM", "MW", "LW", "SW" or "AM"; an empty text for a value outside 0-4.
const char* GetBandName(int band);

// The band whose name equals `name` regardless of case; FM for anything else.
Band ParseBandName(const std::string& name);

// The tuning range of a band and the frequency it starts at when nothing
// usable is stored, in kHz as the settings keep them: FM 87500-108000 (90500),
// the AM-type bands 530-1710 (580).
int BandMinKHz(Band band);
int BandMaxKHz(Band band);
int BandDefaultKHz(Band band);
bool IsInBand(Band band, int kHz);

}  // namespace korvo
