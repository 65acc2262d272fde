#pragma once

#include <string>

// The band enumeration itself is shared with the device layer, which defines
// it once; this header adds the names the settings files use for it.
#include "device/Band.h"

namespace korvo {

inline constexpr Band kBandFM = BAND_FM;
inline constexpr Band kBandMW = BAND_MW;
inline constexpr Band kBandLW = BAND_LW;
inline constexpr Band kBandSW = BAND_SW;
inline constexpr Band kBandAM = BAND_AM;

// "FM", "MW", "LW", "SW" or "AM"; an empty text for a value outside 0-4.
const char* GetBandName(int band);

// The band whose name equals `name` regardless of case; FM for anything else.
Band ParseBandName(const std::string& name);

}  // namespace korvo
