#pragma once

#include "ui/skin/ArtTable.h"

#include <QRect>

namespace korvo::skinart {

// Pixel size of a template font's base units: "MS Sans Serif" 8 in the normal look,
// "Arial" 12 in the large look.
struct BaseUnits {
    int x;
    int y;
};
inline constexpr BaseUnits kNormalUnits{6, 13};
inline constexpr BaseUnits kLargeUnits{9, 18};

// Dialog units to pixels, truncated toward zero as the windows place their controls.
inline int DluToPixels(int dlu, int baseUnit, int divisor)
{
    return dlu * baseUnit / divisor;
}

inline QRect ToPixels(const ArtPlace& place, BaseUnits units)
{
    return {DluToPixels(place.x, units.x, 4), DluToPixels(place.y, units.y, 8),
            DluToPixels(place.width, units.x, 4), DluToPixels(place.height, units.y, 8)};
}

} // namespace korvo::skinart
