#include "ui/skin/FocusMark.h"

#include <QBitmap>
#include <QPainter>

namespace korvo {
namespace {

constexpr QRgb kFocusOuter = 0x1C1D20; // the Black faceplate's base
constexpr QRgb kFocusInner = 0xB0DBF5; // the dial window's blue

// The region shrunk by one pixel on every side: what stays when it moves one
// pixel in each of the four directions.
QRegion Eroded(const QRegion& region)
{
    return region.intersected(region.translated(1, 0))
        .intersected(region.translated(-1, 0))
        .intersected(region.translated(0, 1))
        .intersected(region.translated(0, -1));
}

} // namespace

QRegion FocusMarkShape(const QImage& mask, const QRect& target)
{
    if (target.isEmpty())
        return {};
    if (mask.isNull())
        return QRegion(target);
    QImage scaled = mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                        .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A bitmap's set bits are its black pixels; the mask's control is white.
    scaled.invertPixels();
    return QRegion(QBitmap::fromImage(scaled)).translated(target.topLeft());
}

void PaintFocusMark(QPainter& painter, const QRegion& shape)
{
    const QRegion inner = Eroded(shape);
    const QRegion core = Eroded(inner);
    painter.save();
    painter.setClipRegion(shape.subtracted(inner));
    painter.fillRect(shape.boundingRect(), QColor(kFocusOuter));
    painter.setClipRegion(inner.subtracted(core));
    painter.fillRect(shape.boundingRect(), QColor(kFocusInner));
    painter.restore();
}

} // namespace korvo
