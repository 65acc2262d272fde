/*
 * Multiplies one picture onto what lies beneath, over a fill of its own if asked. SetBitmap loads
 * and sizes; paintEvent picks the plain or the sharp copy for the screen.
 */
#include "ui/skin/SkinBitmap.h"

#include "ui/skin/SkinArt.h"

#include <QPainter>

namespace korvo {

CSkinBitmap::CSkinBitmap(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int CSkinBitmap::SetBitmap(int number)
{
    if (number == 0)
        return 0;
    QImage loaded = SkinArt::LoadPicture(number);
    if (loaded.isNull())
        return 0;
    bitmap_ = std::move(loaded);
    // Replaced along with the picture, even by a null image, so that a sharp copy of the old art
    // is not painted.
    sharpBitmap_ = SkinArt::LoadSharpPicture(number);
    ResizeToArt();
    repaint();
    return 1;
}

void CSkinBitmap::ResizeToArt()
{
    if (!bitmap_.isNull())
        resize(Scale().Apply(bitmap_.size()));
}

void CSkinBitmap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (fillFlag)
        painter.fillRect(rect(), ColorFromColorref(fillColor));
    if (bitmap_.isNull())
        return;
    const QImage& shown = SkinArt::ForDevice(bitmap_, sharpBitmap_, devicePixelRatioF());
    // Smoothing is for stretched art: a 400 x 60 picture at scale 1.5 fills 600 x 90.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.deviceIndependentSize() != QSizeF(size()));
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(rect(), shown);
}

} // namespace korvo
