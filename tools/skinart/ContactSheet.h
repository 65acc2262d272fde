#pragma once

#include "tools/skinart/SkinPalette.h"

#include <QImage>

namespace korvo::skinart {

// One sheet with every picture of the table, each labelled with its number: the
// backgrounds at half size, buttons, thumbs and masks enlarged pixel for pixel in both
// looks, the scales, the about picture, and composed windows to judge them together.
QImage PaintContactSheet(const SkinPalette& palette);

} // namespace korvo::skinart
