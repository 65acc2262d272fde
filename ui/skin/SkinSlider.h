#pragma once

#include "ui/skin/ArtTable.h"

#include <QImage>
#include <QPixmap>
#include <QSlider>
#include <functional>

namespace korvo {

class SkinSliderStyle;

// A slider (horizontal, or vertical as a fader) whose thumb is a picture painted through a 1-bit mask,
// centred on the thumb rectangle whatever the picture's size, with the
// pressed picture while the user holds the thumb. Around the thumb the window
// background shows: a slider with captureAtChannel set never shows a groove;
// otherwise the platform's groove is drawn once, at the first paint, and that
// picture is kept.
//
// Range, position, page step and the drag state are QSlider's own
// (setRange, setValue/value, sliderPosition, setPageStep, isSliderDown). For
// owners that must tell "being moved" from "let go", each user action ends
// in one Committed with the slider's final position, after any number of
// Moved while the user still holds it:
// - a drag of the thumb: Moved for every move, Committed when the button is
//   released (also when the thumb did not move);
// - a click beside the thumb: Moved for each page step (repeated while
//   held), Committed when the button is released;
// - Page Up/Down, Home and End: Moved for each press, Committed when the key
//   is released;
// - an arrow key or a turn of the wheel: Committed at once.
// Key releases of the arrows, space and Esc are swallowed.
//
// For screen readers the owner gives the words for a position (SetValueText:
// "98.7 FM", "volume 60 %"); a focused slider shows the focus mark around
// its thumb.
class CSkinSlider : public QSlider {
    Q_OBJECT
public:
    explicit CSkinSlider(QWidget* parent = nullptr);
    ~CSkinSlider() override;

    // Loads thumb, pressed thumb and mask in that order; stops with 0 at the
    // first number that is 0 or does not load (pictures loaded before that
    // point stay replaced). On success repaints at once and returns 1.
    int SetThumbBitmaps(int thumb, int pressedThumb, int mask);
    int SetThumbBitmaps(Art thumb, Art pressedThumb, Art mask)
    {
        return SetThumbBitmaps(ArtNumber(thumb), ArtNumber(pressedThumb), ArtNumber(mask));
    }

    // The thumb rectangle in the slider's coordinates; the thumb picture is
    // centred on it. Its width is the thumb mask's width once thumbs are
    // loaded, so the thumb's centre runs from width / 2 to the slider's
    // width - width + width / 2 over the range.
    QRect ThumbRect() const;
    // The x of the thumb's centre for a slider position (what a dial scale
    // lines its marks up with).
    int ThumbCentreX(int position) const;

    // The words a screen reader says for a position; without them, the
    // position as a number.
    void SetValueText(std::function<QString(int position)> text);
    QString ValueText() const;
    // Tells screen readers when the words changed while the position did not
    // (a time-shift buffer growing under a still thumb); the same words are
    // not told twice.
    void NotifyValueTextChanged();
    // Moves the thumb as the user would with one key press: the owner sees
    // a Committed with the new position (a screen reader setting the value).
    void SetPositionAsUser(int position);
    // Between a Moved and the Committed that ends the move: the user has the
    // slider in hand, and its owner leaves it there (a change from elsewhere
    // shows once the move ends).
    bool IsMoving() const { return moving_; }

    // Written by the owner before the slider is first shown.
    bool captureAtChannel = false;

signals:
    // The user moved the slider to `position` and still holds it.
    void Moved(int position);
    // The user let go: `position` is where the move ends.
    void Committed(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnActionTriggered(int action);
    void PaintGroove(QPainter& painter);
    void PaintThumb(QPainter& painter);

    SkinSliderStyle* style_;
    QImage thumb_;
    QImage pressedThumb_;
    QImage mask_;
    // Drawn at twice the size, for scaling displays.
    QImage sharpThumb_;
    QImage sharpPressedThumb_;
    QImage sharpMask_;
    QPixmap groove_;
    bool grooveCaptured_ = false;
    bool inWheel_ = false;
    bool wheelActed_ = false;
    bool mouseTracking_ = false;
    std::function<QString(int)> valueText_;
    QString announced_;
    bool moving_ = false;
};

} // namespace korvo
