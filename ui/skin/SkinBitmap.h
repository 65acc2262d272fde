#pragma once

#include "ui/skin/Colorref.h"

#include <QImage>
#include <QWidget>

namespace korvo {

// A picture laid over the window (the dial scale): dark pixels darken what
// lies beneath (multiply), white ones leave it as it is. With the fill flag
// set the control first fills itself with the fill colour; with it clear the
// picture lies directly on whatever the window painted there.
class CSkinBitmap : public QWidget {
    Q_OBJECT
public:
    explicit CSkinBitmap(QWidget* parent = nullptr);

    // Returns 0 for number 0 or a picture that does not load (the old one
    // stays). Otherwise resizes the control, without moving it, to the
    // picture's size times the scale factors (each truncated), repaints at
    // once and returns 1.
    int SetBitmap(int number);
    const QImage& Bitmap() const { return bitmap_; }

    QSize sizeHint() const override { return size(); }

    // Written by the owner.
    Colorref fillColor = 0;
    int fillFlag = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
};

} // namespace korvo
