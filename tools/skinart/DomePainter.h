#pragma once

#include "tools/skinart/SkinPalette.h"
#include "ui/skin/ArtTable.h"

#include <QPainter>

namespace korvo::skinart {

enum class DomeState { Normal, Pressed, Disabled, Glowing };

// A round domed cap in a dark bezel, lit from the top left; pressed, it sits 1 pixel
// lower and is lit from below.
void PaintDome(QPainter& painter, const QRectF& rect, DomeState state, const SkinPalette& palette);

// The brush of a cap's face inside `cap` for `state`.
QBrush CapBrush(const QRectF& cap, DomeState state, const SkinPalette& palette);

// A transport sign (play, pause ...) centred in `box`, engraved: dark with a faint
// light edge below.
void PaintGlyph(QPainter& painter, ArtGlyph glyph, const QRectF& box, const SkinPalette& palette);

} // namespace korvo::skinart
