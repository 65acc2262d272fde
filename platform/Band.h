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

inline bool IsFmBand(int band)
{
    return band == kBandFM;
}

// The tuning range of a band, in kHz: the receiver's, the one its status
// reports are accepted in, the one the settings and the schedule keep, the
// main window's tuning slider's and the one korvoctl takes. FM runs from
// 87.9 to 108.0 MHz in 100 kHz steps (the slider's "Even" channels end at
// 108.0, its odd ones at 107.9), AM in 10 kHz steps from 530 kHz; the
// defaults are the preferences' first frequencies.
struct BandRange {
    int minKHz;
    int maxKHz;
    int stepKHz;
    int defaultKHz;

    constexpr bool Contains(int kHz) const { return kHz >= minKHz && kHz <= maxKHz; }
    // Slider positions from minKHz to maxKHz.
    constexpr int StepCount() const { return (maxKHz - minKHz) / stepKHz; }
};

inline constexpr BandRange kFmRange{87900, 108000, 100, 90500};
inline constexpr BandRange kAmRange{530, 1710, 10, 580};

// FM's range for band 0, AM's for every AM-type band.
inline const BandRange& GetBandRange(int band)
{
    return IsFmBand(band) ? kFmRange : kAmRange;
}

// "FM", "MW", "LW", "SW" or "AM"; an empty text for a value outside 0-4.
const char* GetBandName(int band);

// The band whose name equals `name` regardless of case; FM for anything else.
Band ParseBandName(const std::string& name);
// Whether `name` is one of the band names, in any case.
bool IsBandName(const std::string& name);

// The band's range as plain values, for the settings and the schedule: the
// table above decides them.
int BandMinKHz(Band band);
int BandMaxKHz(Band band);
int BandDefaultKHz(Band band);
bool IsInBand(Band band, int kHz);

} // namespace korvo
