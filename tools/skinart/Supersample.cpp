/*
 * Renders drawings large and shrinks them for smooth edges, and makes and applies one-bit masks.
 * Painters work in unscaled picture units, while results are ArtScale() times that size: at scale
 * 2, a 20 x 20 picture comes back as 40 x 40. MaskFromOutline uses the same route, so masks match
 * their pictures.
 */
#include "tools/skinart/Supersample.h"

#include "tools/skinart/ArtScale.h"

#include <QPainter>

namespace korvo::skinart {

QImage RenderSupersampled(QSize size, const QColor& ground, const std::function<void(QPainter&)>& paint)
{
    const int scale = ArtScale();
    QImage big(size * kSupersample * scale, QImage::Format_ARGB32_Premultiplied);
    big.fill(ground);
    {
        // The inner block ends the painter before `big` is read for shrinking.
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kSupersample * scale, kSupersample * scale);
        paint(painter);
    }
    return big.scaled(size * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage MakeMonoImage(QSize size)
{
    QImage mono(size, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    return mono;
}

QImage MaskFromOutline(QSize size, const QPainterPath& outline)
{
    const QImage coverage = RenderSupersampled(
        size, Qt::black, [&outline](QPainter& painter) { painter.fillPath(outline, Qt::white); });
    QImage mask = MakeMonoImage(coverage.size());
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            // White on black makes the grey value the pixel's coverage, so 128 keeps pixels at
            // least half inside the outline.
            if (qGray(coverage.pixel(x, y)) >= 128) {
                mask.setPixel(x, y, 1);
            }
        }
    }
    return mask;
}

QImage ClipToMask(const QImage& picture, const QImage& mask)
{
    QImage clipped = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < clipped.height(); ++y) {
        for (int x = 0; x < clipped.width(); ++x) {
            // Compares the index, not the colour: 0 is outside. The mask must be at least as large
            // as the picture.
            if (mask.pixelIndex(x, y) == 0) {
                clipped.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return clipped;
}

} // namespace korvo::skinart
