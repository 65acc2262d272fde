/*
 * Converts between slider positions and kHz, FM by way of MHz in floating point and other bands in
 * whole steps.
 */
#include "ui/main/TuningScale.h"

#include <algorithm>

namespace korvo {

int CTuningScale::FrequencyAt(Band band, int position, int maximum) const
{
    if (!IsFmBand(band))
        return position * kAmStepKHz + kAmLowKHz;
    // The full slider spans 20 MHz, so position 50 of 100 lies 10 MHz above the base.
    const double mhz = position / (maximum / 20.0) + FmBaseMHz();
    return static_cast<int>(mhz * 1000);
}

int CTuningScale::PositionOf(Band band, int kHz) const
{
    int position = 0;
    if (IsFmBand(band)) {
        // 98149 becomes 98100, 98150 becomes 98200.
        const int rounded = (kHz + 50) / 100 * 100;
        const double stepsPerMHz = FmMaximum() == 200 ? 10.0 : 5.0;
        position = static_cast<int>((rounded / 1000.0 - FmBaseMHz()) * stepsPerMHz + 0.5);
    } else {
        position = (kHz - kAmLowKHz) / kAmStepKHz;
    }
    return std::clamp(position, 0, MaximumFor(band));
}

} // namespace korvo
