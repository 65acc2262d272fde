#pragma once

#include "ui/skin/ArtTable.h"
#include "ui/skin/SkinScale.h"

#include <QAbstractButton>
#include <QImage>

namespace korvo {

// A push button drawn from pictures: normal, pressed, focused and disabled
// (any but the normal one may be absent) painted through a 1-bit mask, so the
// window background shows wherever the mask is black. A latched button shows
// its pressed picture while released (toggles: pause, record, drawer tabs).
// It never paints a background of its own.
//
// The latch is Qt's checked state (so toggled() and the accessibility tree
// see it): the button becomes checkable the first time it is latched or
// released, and a click never flips it by itself — the owner decides, since
// some toggles follow the device's answer rather than the click.
//
// From the keyboard it takes focus by Tab only (a click leaves the focus
// where it was, so the window's shortcut keys keep working), shows the focus
// mark along its outline while focused, and Space or Return press it.
class CBmpButton : public QAbstractButton, public SkinScaled {
    Q_OBJECT
public:
    enum class Face { Normal, Pressed, Focused, Disabled };

    explicit CBmpButton(QWidget* parent = nullptr);

    int IsLatched() const { return isChecked() ? 1 : 0; }
    // Checked becomes (latched > 0); the button repaints at once.
    void SetLatched(int latched);

    // Loads the state pictures (0 = none; the normal one is required), then
    // the mask. Returns 0, leaving the size alone, when a state picture does
    // not load (then nothing changes), when mask is 0 or when the mask does
    // not load (the new state pictures stay). On success resizes the button,
    // without moving it, to the mask's size times its scale (SkinScaled) and
    // returns 1.
    int SetSkin(int normal, int pressed, int focused, int disabled, int mask);
    int SetSkin(Art normal, Art pressed, Art focused, Art disabled, Art mask)
    {
        return SetSkin(ArtNumber(normal), ArtNumber(pressed), ArtNumber(focused), ArtNumber(disabled),
                       ArtNumber(mask));
    }

    // Which picture a paint shows now: pressed when held down or latched and
    // a pressed picture exists, then focused, then disabled, then normal.
    Face CurrentFace() const;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}
    void ResizeToArt() override;

private:
    QImage FaceImage(Face face) const;
    // The face's sharp copy (null when it has none), for scaling displays.
    const QImage& SharpFaceImage(Face face) const { return sharp_[static_cast<int>(face)]; }

    QImage normal_;
    QImage pressed_;
    QImage focused_;
    QImage disabled_;
    QImage mask_;
    QImage sharp_[4]; // by Face
    QImage sharpMask_;
};

} // namespace korvo
