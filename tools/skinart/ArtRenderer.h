#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QImage>

namespace korvo::skinart {

// The picture of any table entry: a faceplate, a button or thumb picture, a 1-bit mask,
// a dial scale or the about picture, at the entry's size.
QImage RenderArt(const ArtEntry& entry, const SkinPalette& palette);

} // namespace korvo::skinart
