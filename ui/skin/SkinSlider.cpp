/*
 * Turns QSlider's input into Moved and Committed signals and paints the slider from a kept groove
 * and a masked thumb. Keys, wheel and drags reach OnActionTriggered through actionTriggered; the
 * event overrides add the Committed that can be known only when a button or key is released or a
 * wheel event is over. The mask's length goes to the private style, which then gives the thumb
 * rectangle that both painting and ThumbCentreX rely on.
 */
#include "ui/skin/SkinSlider.h"

#include "ui/skin/FocusMark.h"
#include "ui/skin/MaskedPicture.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinArt.h"
#include "ui/skin/SkinSliderStyle.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace korvo {
namespace {

bool IsSwallowedKeyRelease(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool EndsKeyboardTracking(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

} // namespace

CSkinSlider::CSkinSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent), style_(new SkinSliderStyle)
{
    // setStyle takes no ownership, so the slider owns the style as its child.
    style_->setParent(this);
    setStyle(style_);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    InstallSkinAccessibility();
    connect(this, &QAbstractSlider::actionTriggered, this, &CSkinSlider::OnActionTriggered);
    // Connected before an owner can connect, and slots run in connection order, so IsMoving() is
    // already right inside the owner's own slots.
    connect(this, &CSkinSlider::Moved, this, [this] { moving_ = true; });
    connect(this, &CSkinSlider::Committed, this, [this] { moving_ = false; });
}

CSkinSlider::~CSkinSlider()
{
    // The base destructor deletes the style as a child; the widget must let go of it first.
    setStyle(nullptr);
}

int CSkinSlider::SetThumbBitmaps(int thumb, int pressedThumb, int mask)
{
    if (thumb == 0)
        return 0;
    QImage image = SkinArt::LoadPicture(thumb);
    if (image.isNull())
        return 0;
    thumb_ = std::move(image);
    if (pressedThumb == 0)
        return 0;
    image = SkinArt::LoadPicture(pressedThumb);
    if (image.isNull())
        return 0;
    pressedThumb_ = std::move(image);
    if (mask == 0)
        return 0;
    image = SkinArt::LoadMask(mask);
    if (image.isNull())
        return 0;
    mask_ = std::move(image);
    sharpThumb_ = SkinArt::LoadSharpPicture(thumb);
    sharpPressedThumb_ = SkinArt::LoadSharpPicture(pressedThumb);
    sharpMask_ = SkinArt::LoadSharpMask(mask);
    // The length is measured along the slider's axis, so a fader takes the mask's height.
    style_->SetThumbLength(orientation() == Qt::Vertical ? mask_.height() : mask_.width());
    repaint();
    return 1;
}

QRect CSkinSlider::ThumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style_->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int CSkinSlider::ThumbCentreX(int position) const
{
    // Capped at the width so that the travel is not negative. With a 200 pixel slider, a 20 pixel
    // thumb and a range of 0 to 100, position 50 gives 90 + 10 = 100.
    const int length = std::min(style_->ThumbLength(), width());
    return QStyle::sliderPositionFromValue(minimum(), maximum(), position, width() - length,
                                           invertedAppearance()) +
           length / 2;
}

void CSkinSlider::SetValueText(std::function<QString(int)> text)
{
    valueText_ = std::move(text);
    NotifyValueTextChanged();
}

QString CSkinSlider::ValueText() const
{
    return valueText_ ? valueText_(value()) : QString::number(value());
}

void CSkinSlider::NotifyValueTextChanged()
{
    const QString text = ValueText();
    // Text that arrives while accessibility is off is not remembered, so it can still be announced
    // later.
    if (!QAccessible::isActive() || text == announced_)
        return;
    announced_ = text;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void CSkinSlider::SetPositionAsUser(int position)
{
    // With tracking on, a changed position also raises SliderMove and so a Moved first. Committed
    // follows even if the position was already there.
    setSliderPosition(std::clamp(position, minimum(), maximum()));
    emit Committed(sliderPosition());
}

// Qt emits actionTriggered after it adjusts sliderPosition() but before value() follows, so the
// signals carry sliderPosition(). A slot that reads value() here would still get the old one.
void CSkinSlider::OnActionTriggered(int action)
{
    switch (action) {
    case SliderSingleStepAdd:
    case SliderSingleStepSub:
        emit Committed(sliderPosition());
        break;
    case SliderPageStepAdd:
    case SliderPageStepSub:
    case SliderToMinimum:
    case SliderToMaximum:
        emit Moved(sliderPosition());
        break;
    case SliderMove:
        if (inWheel_)
            wheelActed_ = true; // committed once the wheel event is handled
        else
            emit Moved(sliderPosition());
        break;
    default:
        break;
    }
}

void CSkinSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        mouseTracking_ = isSliderDown() || repeatAction() != SliderNoAction;
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so the slider is no longer down when the owner hears Committed.
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !mouseTracking_)
        return;
    mouseTracking_ = false;
    emit Committed(sliderPosition());
}

// A turn of the wheel commits even at the end of the range, where the
// position stays: the turn was still the user's choice of that position.
void CSkinSlider::wheelEvent(QWheelEvent* event)
{
    inWheel_ = true;
    wheelActed_ = false;
    QSlider::wheelEvent(event);
    inWheel_ = false;
    // Stays false if the event triggered no action, and then nothing is committed.
    if (wheelActed_)
        emit Committed(sliderPosition());
}

void CSkinSlider::keyReleaseEvent(QKeyEvent* event)
{
    if (IsSwallowedKeyRelease(event->key())) {
        event->accept();
        return;
    }
    // A held key can send auto-repeat releases; skipping them gives many Moved but one Committed,
    // at the real release.
    if (EndsKeyboardTracking(event->key()) && !event->isAutoRepeat()) {
        event->accept();
        emit Committed(sliderPosition());
        return;
    }
    QSlider::keyReleaseEvent(event);
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGroove(painter);
    PaintThumb(painter);
}

void CSkinSlider::PaintGroove(QPainter& painter)
{
    if (captureAtChannel)
        return;
    // The kept picture is drawn again only when the slider's size changes. It is allocated in
    // device pixels: 200 x 20 at ratio 2 takes 400 x 40.
    if (!grooveCaptured_ || groove_.deviceIndependentSize().toSize() != size()) {
        groove_ = QPixmap(size() * devicePixelRatioF());
        groove_.setDevicePixelRatio(devicePixelRatioF());
        groove_.fill(Qt::transparent);
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The channel alone: no part of it filled up to the thumb, since the
        // same picture is shown wherever the thumb goes.
        option.subControls = QStyle::SC_SliderGroove;
        option.rect = style_->GrooveBand(&option, this);
        option.sliderPosition = option.minimum;
        option.sliderValue = option.minimum;
        option.palette.setColor(QPalette::Highlight, Qt::transparent);
        QPainter groovePainter(&groove_);
        style_->drawComplexControl(QStyle::CC_Slider, &option, &groovePainter, this);
        grooveCaptured_ = true;
    }
    painter.drawPixmap(0, 0, groove_);
}

void CSkinSlider::PaintThumb(QPainter& painter)
{
    const QRect thumbRect = ThumbRect();
    const bool pressed = isSliderDown() && !pressedThumb_.isNull();
    const QImage& picture = pressed ? pressedThumb_ : thumb_;
    if (picture.isNull()) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderHandle;
        style_->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
        return;
    }
    // The mask, where there is one, sets the painted size. A 12 pixel wide mask on a thumb
    // rectangle at x 50, 21 wide, has its centre at 60 and its left edge at 54.
    const QSize pictureSize = mask_.isNull() ? picture.size() : mask_.size();
    const QPoint centre(thumbRect.x() + thumbRect.width() / 2, thumbRect.y() + thumbRect.height() / 2);
    const QRect target(centre.x() - pictureSize.width() / 2, centre.y() - pictureSize.height() / 2,
                       pictureSize.width(), pictureSize.height());
    const QImage& shown =
        SkinArt::ForDevice(picture, pressed ? sharpPressedThumb_ : sharpThumb_, devicePixelRatioF());
    // ForDevice returns one of the two references, so the address tells which it chose. The sharp
    // mask goes only with the sharp picture, to match its pixels.
    const bool sharp = &shown != &picture;
    painter.drawImage(target, MaskedPicture(shown, sharp && !sharpMask_.isNull() ? sharpMask_ : mask_));
    // The mark rings the thumb rather than covering a slim needle.
    if (hasFocus())
        PaintFocusMark(painter, QRegion(target.adjusted(-2, -2, 2, 2).intersected(rect())));
}

} // namespace korvo
