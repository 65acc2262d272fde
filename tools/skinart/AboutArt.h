#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QImage>

namespace korvo::skinart {

// The about box's picture: the radio itself in miniature above its name, 8 bits per pixel.
QImage PaintAboutPicture(const ArtEntry& entry, const SkinPalette& palette);

} // namespace korvo::skinart
