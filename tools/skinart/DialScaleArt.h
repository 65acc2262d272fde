#pragma once

#include "ui/skin/ArtTable.h"

#include <QImage>

namespace korvo::skinart {

// Where the tuning needle's tip stands over the scale picture. The needle is the
// slider's thumb; a thumb of width t travels over the slider's width less t, and its
// centre pixel is its left + t / 2.
struct NeedleTravel {
    int firstColumn; // the scale's column under the needle at position 0
    int span;        // columns travelled over the slider's whole range
    // The scale's column under the needle at slider `position` of 0..`range`.
    int ColumnAt(int position, int range) const;
};

// The travel for a look, from the main window's tuning slider and scale places, with the
// needle picture's width.
NeedleTravel GetNeedleTravel(ArtLook look);

// The FM or AM scale: black marks and figures on white, at the entry's size.
QImage PaintDialScale(const ArtEntry& entry);

} // namespace korvo::skinart
