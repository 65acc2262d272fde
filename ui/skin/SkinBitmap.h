#pragma once

#include "ui/skin/ArtTable.h"
#include "ui/skin/Colorref.h"
#include "ui/skin/SkinScale.h"

#include <QImage>
#include <QWidget>

namespace korvo {

// A picture laid over the window (the dial scale): dark pixels darken what
// lies beneath (multiply), white ones leave it as it is. With the fill flag
// set the control first fills itself with the fill colour; with it clear the
// picture lies directly on whatever the window painted there.
class CSkinBitmap : public QWidget, public SkinScaled {
    Q_OBJECT
public:
    explicit CSkinBitmap(QWidget* parent = nullptr);

    // Returns 0 for number 0 or a picture that does not load (the old one
    // stays). Otherwise resizes the control, without moving it, to the
    // picture's size times its scale (SkinScaled), repaints at once and
    // returns 1.
    int SetBitmap(int number);
    int SetBitmap(Art art) { return SetBitmap(ArtNumber(art)); }
    const QImage& Bitmap() const { return bitmap_; }

    QSize sizeHint() const override { return size(); }

    // Written by the owner.
    Colorref fillColor = 0;
    int fillFlag = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void ResizeToArt() override;

private:
    QImage bitmap_;
    QImage sharpBitmap_; // drawn at twice the size, for scaling displays
};

} // namespace korvo
