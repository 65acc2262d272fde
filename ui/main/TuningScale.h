#pragma once

#include "platform/Band.h"

namespace korvo {

// The tuning slider's scale. FM runs from 87.9 MHz (odd channels, or both)
// or 88.0 MHz (even channels) in steps of 0.2 MHz over positions 0-100, or
// 0.1 MHz over 0-200 when both kinds of channel are wanted; every other
// band runs 530-1710 kHz in 10 kHz steps over 0-118.
class CTuningScale {
public:
    // `fmFreqPref`: 0 odd, 1 even, 2 both (the "FMFreqPref" preference).
    explicit CTuningScale(int fmFreqPref) : fmFreqPref_(fmFreqPref) {}

    static constexpr int kAmMaximum = kAmRange.StepCount();
    static constexpr int kAmLowKHz = kAmRange.minKHz;
    static constexpr int kAmStepKHz = kAmRange.stepKHz;

    int FmMaximum() const { return fmFreqPref_ == 2 ? 200 : 100; }
    int MaximumFor(Band band) const { return IsFmBand(band) ? FmMaximum() : kAmMaximum; }
    // Even channels start one step above the band's bottom.
    double FmBaseMHz() const
    {
        return (kFmRange.minKHz + (fmFreqPref_ == 1 ? kFmRange.stepKHz : 0)) / 1000.0;
    }

    // The frequency a slider at `position` of 0-`maximum` stands for.
    int FrequencyAt(Band band, int position, int maximum) const;
    // Where the slider goes for `kHz` (FM rounded to 100 kHz first), within
    // the band's range.
    int PositionOf(Band band, int kHz) const;

private:
    int fmFreqPref_;
};

// Every scale's ends are frequencies the band table keeps, so a station the
// slider reaches survives the settings: 87.9-107.9 MHz (odd, both) and
// 88.0-108.0 MHz (even).
static_assert(kFmRange.minKHz + 100 * 2 * kFmRange.stepKHz <= kFmRange.maxKHz);
static_assert(kFmRange.minKHz + kFmRange.stepKHz + 100 * 2 * kFmRange.stepKHz <= kFmRange.maxKHz);

} // namespace korvo
