#pragma once

#include <string>

namespace korvo {

// The receiver's bands as every settings file stores them. 0 is FM; every
// other value is an AM-type band (the program itself uses FM and AM only).
enum Band : int {
    kBandFM = 0,
    kBandMW = 1,
    kBandLW = 2,
    kBandSW = 3,
    kBandAM = 4,
};

// "FM", "MW", "LW", "SW" or "AM"; an empty text for a value outside 0-4.
const char* GetBandName(int band);

// The band whose name equals `name` regardless of case; FM for anything else.
Band ParseBandName(const std::string& name);

}  // namespace korvo
