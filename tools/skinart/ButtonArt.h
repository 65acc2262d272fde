#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QImage>
#include <QPainterPath>

namespace korvo::skinart {

// The outline of a button or thumb picture in its own pixels; its mask is white inside.
QPainterPath ArtOutline(ArtShape shape, QSizeF size);

// The picture of a button or thumb entry (any state), blackened outside its outline.
QImage PaintButtonArt(const ArtEntry& entry, const SkinPalette& palette);

// The 1-bit mask of a button or thumb shape at `size`.
QImage PaintMask(ArtShape shape, QSize size);

} // namespace korvo::skinart
