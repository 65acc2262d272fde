#pragma once

namespace korvo {

// The receiver's bands. FM is 0; every other value is an AM-type band.
enum Band : int {
    BAND_FM = 0,
    BAND_MW = 1,
    BAND_LW = 2,
    BAND_SW = 3,
    BAND_AM = 4,
};

inline bool IsFmBand(int band) { return band == BAND_FM; }

}  // namespace korvo
