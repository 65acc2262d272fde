#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace korvo {

// The keyboard focus mark of the skinned controls: a two-pixel band that
// follows the control's own outline, dark outside and dial blue inside, so it
// shows on every faceplate and on the dial window alike.
//
// The outline is the mask's white area scaled into `target` (a button's
// rectangle, a slider's thumb rectangle).
QRegion FocusMarkShape(const QImage& mask, const QRect& target);

// The band inside `shape`: its outer pixel ring and the ring within it.
void PaintFocusMark(QPainter& painter, const QRegion& shape);

} // namespace korvo
