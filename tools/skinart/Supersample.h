#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <functional>

namespace korvo::skinart {

// Small art is drawn at this many times its size and reduced, so edges and domes
// are smooth at 7 to 51 pixels.
inline constexpr int kSupersample = 4;

// Draws `paint` (in final pixel coordinates: the painter is scaled) over `ground` at
// kSupersample times `size` and reduces the result to an opaque picture of `size`
// (times ArtScale()).
QImage RenderSupersampled(QSize size, const QColor& ground, const std::function<void(QPainter&)>& paint);

// The 1-bit mask of `outline` (final pixel coordinates): white where at least half of
// a pixel lies inside the outline, black elsewhere; `size` times ArtScale() pixels.
QImage MaskFromOutline(QSize size, const QPainterPath& outline);

// Blackens every pixel of `picture` outside `mask`, so the unused pixels are clean.
QImage ClipToMask(const QImage& picture, const QImage& mask);

// A 1-bit image with colour 0 black and colour 1 white.
QImage MakeMonoImage(QSize size);

} // namespace korvo::skinart
