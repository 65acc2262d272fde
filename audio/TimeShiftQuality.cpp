/*
 * Looks up figures by quality index and uses them to turn minutes of audio into buffer units; both
 * switches must keep the same index order.
 */
#include "audio/TimeShiftQuality.h"

#include <algorithm>
#include <cmath>

namespace korvo {

std::uint32_t TimeShiftQualityValue(int index)
{
    switch (index) {
    case 0:
        return 0;
    case 1:
        return 5;
    case 2:
        return 40;
    case 3:
        return 100;
    default:
        return 5;
    }
}

double TimeShiftSecondsPerThousandUnits(int index)
{
    switch (index) {
    case 0:
        return 140.0;
    case 1:
        return 120.0;
    case 2:
        return 70.0;
    case 3:
        return 5.5;
    default:
        return -1.0;
    }
}

std::uint32_t TimeShiftBufferUnits(double minutes, int index)
{
    if (index < 0 || index > 3)
        index = 1;
    constexpr double kMaxUnits = 0xFFFFFFFFu / 1024u;
    // At index 3, 60 minutes give 3600 / 5.5 * 1000, truncated to 654545 units.
    const double units = std::trunc(minutes * 60.0 / TimeShiftSecondsPerThousandUnits(index) * 1000.0);
    // The negated test makes NaN return 0 as well, before it can reach the cast.
    if (!(units > 0.0))
        return 0;
    return static_cast<std::uint32_t>(std::min(units, kMaxUnits));
}

} // namespace korvo
