#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QImage>

namespace korvo::skinart {

// A window's faceplate in one colour scheme, drawn for the window's control layout:
// the dial window or list well, slider channels and button wells where those controls
// stand. Opaque: the rounded plate's corners are a near-black rim.
QImage PaintBackground(SkinWindow window, const SkinScheme& scheme, const SkinPalette& palette);

} // namespace korvo::skinart
