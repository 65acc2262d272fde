#pragma once

#include "ui/skin/SkinArtRegistry.h"
#include "ui/skin/SkinnedWindow.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace korvo::test {

inline QImage Solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// White (the control's pixels) everywhere except the black rectangle hole.
inline QImage MaskWithHole(QSize size, QRect hole)
{
    QImage mask = Solid(size, Qt::white);
    QPainter painter(&mask);
    painter.fillRect(hole, Qt::black);
    return mask;
}

inline QColor PixelAt(const QImage& image, QPoint point)
{
    return image.pixelColor(point);
}

// The grabbed window as a plain 32-bit image, one pixel per logical pixel.
inline QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A skinned window whose every scheme has a solid background of its own,
// for widgets to sit on.
class TestWindow : public CSkinnedWindow {
public:
    static constexpr Backgrounds kBackgrounds{9001, 9002, 9003, 9004, 9005, 9006};

    TestWindow() : CSkinnedWindow(kBackgrounds) {}
    int moved = 0; // calls of the move hook

protected:
    void OnWindowMoved() override { ++moved; }
};

// The background colour of scheme i in TestWindow's art.
inline QColor SchemeColor(int scheme)
{
    static const QColor colors[] = {QColor(40, 90, 140), QColor(140, 40, 40),  QColor(140, 144, 150),
                                    QColor(28, 29, 32),  QColor(176, 87, 126), QColor(31, 122, 120)};
    return colors[scheme];
}

inline void AddSchemeBackgrounds(SkinArtRegistry& art, QSize size)
{
    for (int scheme = 0; scheme < 6; ++scheme)
        art.Add(TestWindow::kBackgrounds[static_cast<size_t>(scheme)], Solid(size, SchemeColor(scheme)));
}

} // namespace korvo::test
