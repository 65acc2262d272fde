#pragma once

#include <QImage>

namespace korvo {

// The picture with every pixel outside the mask made fully transparent, so
// painting it shows the window background wherever the mask is black. The
// mask (1-bit, white = inside) is stretched to the picture's size when the
// two differ; without a mask the picture is returned whole.
QImage MaskedPicture(const QImage& picture, const QImage& mask);

// Whether the mask marks the pixel (x, y) as the control's.
bool MaskCovers(const QImage& mask, int x, int y);

} // namespace korvo
