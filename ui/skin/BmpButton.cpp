/*
 * Loads a button's state pictures and mask, sizes the widget from the mask and paints the picture
 * its current state selects. SetSkin fills the ordinary and sharp images; each paint then picks a
 * face, takes whichever copy SkinArt::ForDevice returns and cuts it out through a mask. Until
 * SetSkin has loaded a normal picture, a button with no other face to show paints nothing.
 */
#include "ui/skin/BmpButton.h"

#include "ui/skin/FocusMark.h"
#include "ui/skin/MaskedPicture.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinArt.h"

#include <QKeyEvent>
#include <QPainter>

namespace korvo {
namespace {

// Loads an optional picture: number 0 is "none" and succeeds with a null
// image; any other number must load.
bool LoadOptional(int number, QImage& image)
{
    image = SkinArt::LoadPicture(number);
    return number == 0 || !image.isNull();
}

} // namespace

CBmpButton::CBmpButton(QWidget* parent) : QAbstractButton(parent)
{
    InstallSkinAccessibility();
    setFocusPolicy(Qt::TabFocus);
}

void CBmpButton::SetLatched(int latched)
{
    // Qt ignores setChecked on a button that is not checkable, so this has to come first.
    setCheckable(true);
    setChecked(latched > 0);
    repaint();
}

int CBmpButton::SetSkin(int normal, int pressed, int focused, int disabled, int mask)
{
    QImage images[4];
    // The pictures load into locals, and the members are assigned only once all four have
    // succeeded.
    const bool loaded = normal != 0 && LoadOptional(normal, images[0]) && LoadOptional(pressed, images[1]) &&
                        LoadOptional(focused, images[2]) && LoadOptional(disabled, images[3]);
    if (!loaded)
        return 0;
    normal_ = images[0];
    pressed_ = images[1];
    focused_ = images[2];
    disabled_ = images[3];
    // Same order as the Face enumerators, because SharpFaceImage uses the face's value as the
    // index into sharp_.
    const int numbers[4] = {normal, pressed, focused, disabled};
    for (int face = 0; face < 4; ++face)
        sharp_[face] = SkinArt::LoadSharpPicture(numbers[face]);
    update();

    const QImage newMask = SkinArt::LoadMask(mask);
    if (newMask.isNull())
        return 0;
    mask_ = newMask;
    sharpMask_ = SkinArt::LoadSharpMask(mask);
    ResizeToArt();
    update();
    return 1;
}

void CBmpButton::ResizeToArt()
{
    if (!mask_.isNull())
        resize(Scale().Apply(mask_.size()));
}

CBmpButton::Face CBmpButton::CurrentFace() const
{
    // The latch is tested before the enabled state, so a disabled button that is latched still
    // shows its pressed picture when it has one.
    if ((isDown() || isChecked()) && !pressed_.isNull())
        return Face::Pressed;
    if (hasFocus() && !focused_.isNull())
        return Face::Focused;
    if (!isEnabled() && !disabled_.isNull())
        return Face::Disabled;
    return Face::Normal;
}

QImage CBmpButton::FaceImage(Face face) const
{
    switch (face) {
    case Face::Pressed:
        return pressed_;
    case Face::Focused:
        return focused_;
    case Face::Disabled:
        return disabled_;
    case Face::Normal:
        break;
    }
    return normal_;
}

void CBmpButton::paintEvent(QPaintEvent*)
{
    const Face face = CurrentFace();
    const QImage picture = FaceImage(face);
    if (picture.isNull())
        return;
    // ForDevice returns a reference, and the address comparison below tells which copy it chose,
    // so picture must be a named local that outlives shown.
    const QImage& shown = SkinArt::ForDevice(picture, SharpFaceImage(face), devicePixelRatioF());
    const bool sharp = &shown != &picture;
    // A sharp face without a sharp mask falls back to the ordinary one, which MaskedPicture
    // stretches to fit.
    const QImage& mask = sharp && !sharpMask_.isNull() ? sharpMask_ : mask_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.deviceIndependentSize() != QSizeF(size()));
    painter.drawImage(rect(), MaskedPicture(shown, mask));
    if (hasFocus())
        PaintFocusMark(painter, FocusMarkShape(mask_, rect()));
}

void CBmpButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Holding Return clicks once; the repeats are still accepted so that they do not travel on
        // to the parent.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace korvo
