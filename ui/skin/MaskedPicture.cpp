#include "ui/skin/MaskedPicture.h"

namespace korvo {

bool MaskCovers(const QImage& mask, int x, int y)
{
    // pixel() reads a 1-bit mask through its colour table and also accepts a
    // mask that a scaling left in another format.
    return qGray(mask.pixel(x, y)) >= 128;
}

QImage MaskedPicture(const QImage& picture, const QImage& mask)
{
    if (picture.isNull() || mask.isNull())
        return picture;
    const QImage fitted = mask.size() == picture.size() ? mask : mask.scaled(picture.size());
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (!MaskCovers(fitted, x, y))
                line[x] = 0;
        }
    }
    return result;
}

} // namespace korvo
