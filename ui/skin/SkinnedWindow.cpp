/*
 * Runs a frameless window painted with one stretched picture. CreateSkinned settles the metrics
 * and scale, then either joins the owner's surface or becomes a top level, and ends in
 * OnInitDialog; ApplyColorScheme supplies the pictures that paintEvent draws into FaceRect. An
 * owner lists its attached windows in held_ and filters their events, so that a change to one of
 * them leads to FitAttachedWindows. A drag is handed to the window system first, and the dragging_
 * state serves top levels for which that is refused.
 */
#include "ui/skin/SkinnedWindow.h"

#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinArt.h"
#include "ui/skin/WindowingCapabilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace korvo {

CSkinnedWindow::CSkinnedWindow(const Backgrounds& backgrounds, QWidget* parent)
    : QWidget(parent), backgrounds_(backgrounds), metrics_(DefaultTemplateMetrics())
{
    InstallSkinAccessibility();
}

int CSkinnedWindow::CreateSkinned(QWidget* owner, bool largeGui)
{
    largeGui_ = largeGui;
    const QPoint dpi = CurrentDotsPerInch();
    metrics_ = ChooseTemplateMetrics(dpi.x(), dpi.y(), largeGui);
    scale_ = {metrics_.scaleX, metrics_.scaleY};
    // Controls registered before this call get the new scale here; those registered later get it
    // in GrowWithWindow.
    for (SkinScaled* control : growing_)
        control->SetScale(scale_);

    const WindowingCapabilities windowing = CurrentWindowingCapabilities();
    // The cast gives null for no owner and for a plain widget, and both then take the top-level
    // branch.
    auto* skinnedOwner = qobject_cast<CSkinnedWindow*>(owner);
    if (skinnedOwner && windowing.attachesDockedWindows) {
        AttachTo(*skinnedOwner);
    } else {
        const Qt::WindowFlags kind = owner ? Qt::Tool : Qt::Window;
        setParent(owner, kind | Qt::FramelessWindowHint);
        // The face of a window that will hold attached windows is not all
        // of it; the rest must be see-through from the start, as a surface's
        // format is chosen when it is made.
        if (!owner && windowing.attachesDockedWindows)
            setAttribute(Qt::WA_TranslucentBackground);
    }
    QFont templateFont = font();
    templateFont.setFamilies({metrics_.fontName});
    templateFont.setPointSize(metrics_.fontPoints);
    setFont(templateFont);

    OnInitDialog();
    return 1;
}

void CSkinnedWindow::ApplyColorScheme(int scheme)
{
    if (scheme < 0 || scheme >= static_cast<int>(backgrounds_.size()))
        return;
    const int number = backgrounds_[static_cast<size_t>(scheme)];
    QImage loaded = SkinArt::LoadPicture(number);
    if (loaded.isNull())
        return;
    // Nothing is replaced until the plain picture has loaded, so a failed load leaves the three
    // copies showing the same scheme.
    background_ = std::move(loaded);
    sharpBackground_ = SkinArt::LoadSharpPicture(number);
    sharperBackground_ = SkinArt::LoadSharpPicture(number, 3);
    repaint();
}

void CSkinnedWindow::GrowWithWindow(SkinScaled& control)
{
    // A second call for the same control only sets its scale again. The list holds plain pointers
    // and drops none, so a registered control must still exist when CreateSkinned runs.
    if (std::find(growing_.begin(), growing_.end(), &control) == growing_.end())
        growing_.push_back(&control);
    control.SetScale(scale_);
}

QSize CSkinnedWindow::ScaledBackgroundSize() const
{
    return scale_.Apply(background_.size());
}

void CSkinnedWindow::SizeToBackground()
{
    resize(ScaledBackgroundSize());
}

QRect CSkinnedWindow::FaceRect() const
{
    // A window that holds others may be larger than its picture, so its face is measured from the
    // picture. Using rect() there would feed the grown size back into FitAttachedWindows, which
    // could then never shrink the window.
    return held_.empty() ? rect() : QRect(QPoint(0, 0), ScaledBackgroundSize());
}

void CSkinnedWindow::AttachTo(CSkinnedWindow& owner)
{
    attached_ = true;
    // This form of setParent also resets the window flags, which makes this a child widget and not
    // a window of its own.
    setParent(&owner);
    hide(); // shown when the owner's code shows it, as a window would be
    owner.HoldAttached(*this);
}

void CSkinnedWindow::HoldAttached(CSkinnedWindow& part)
{
    // Leaving here for a known part keeps it from being connected twice.
    if (std::find(held_.begin(), held_.end(), &part) != held_.end())
        return;
    held_.push_back(&part);
    part.installEventFilter(this);
    connect(&part, &QObject::destroyed, this, [this, &part] {
        // The part leaves the list before the refit, because the refit calls into each entry and
        // this one is already being destroyed.
        std::erase(held_, &part);
        FitAttachedWindows();
    });
}

void CSkinnedWindow::FitAttachedWindows()
{
    if (held_.empty())
        return;
    // A 400 x 300 face with a shown 200 x 100 part at (50, 300) gives a 400 x 400 surface, masked
    // to those two rectangles.
    QRect surface = FaceRect();
    QRegion shape(surface);
    for (const CSkinnedWindow* part : held_) {
        // isVisibleTo answers as if this window were shown, so the size is right even before its
        // first show.
        if (part->isVisibleTo(this)) {
            surface |= part->geometry();
            shape += part->geometry();
        }
    }
    setFixedSize(surface.size());
    setMask(shape);
}

bool CSkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent: // also while the owner itself is hidden
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
        if (std::find(held_.begin(), held_.end(), watched) != held_.end())
            FitAttachedWindows();
        break;
    default:
        break;
    }
    // The event is only watched here and still reaches the part.
    return QWidget::eventFilter(watched, event);
}

// On a display that scales, the copy with about as many pixels as the face
// has device pixels, so the large look's stretch does not enlarge it either.
const QImage& CSkinnedWindow::BackgroundForDevice() const
{
    const qreal ratio = devicePixelRatioF();
    const qreal stretch = std::max(scale_.x, scale_.y);
    // A ratio of 2 with a stretch of 1.25 gives 2.5 and takes the triple copy; at a stretch of 1
    // the choice is left to ForDevice.
    if (ratio >= 1.5 && ratio * stretch >= 2.5 && !sharperBackground_.isNull())
        return sharperBackground_;
    return SkinArt::ForDevice(background_, sharpBackground_, ratio);
}

QRect CSkinnedWindow::DluRect(int x, int y, int width, int height) const
{
    return DluRectToPixels(metrics_, x, y, width, height);
}

void CSkinnedWindow::Place(QWidget* control, int x, int y, int width, int height) const
{
    control->setGeometry(DluRect(x, y, width, height));
}

void CSkinnedWindow::SetDotsPerInch(int dpiX, int dpiY)
{
    injectedDpi_ = QPoint(dpiX, dpiY);
}

QPoint CSkinnedWindow::CurrentDotsPerInch() const
{
    // The point is null only when both values are 0, so one nonzero value is enough to replace the
    // screen's.
    if (!injectedDpi_.isNull())
        return injectedDpi_;
    const QScreen* display = screen();
    if (!display)
        return QPoint(96, 96);
    // Rounding matters because the metrics are chosen by whole numbers: 119.99 becomes 120, where
    // truncation would give 119.
    return QPoint(static_cast<int>(std::lround(display->logicalDotsPerInchX())),
                  static_cast<int>(std::lround(display->logicalDotsPerInchY())));
}

void CSkinnedWindow::paintEvent(QPaintEvent*)
{
    if (background_.isNull())
        return;
    const QImage& shown = BackgroundForDevice();
    const QRect face = FaceRect();
    QPainter painter(this);
    // Smoothing is turned on only when the picture is really stretched. Sizes are compared in
    // device-independent pixels, so a picture's own pixel ratio does not count as stretching.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          shown.deviceIndependentSize() != QSizeF(face.size()));
    painter.drawImage(face, shown);
}

void CSkinnedWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // An attached window, the docked panel too, moves the surface it is part
    // of, and with it everything attached.
    if (attached_) {
        if (QWindow* surface = window()->windowHandle())
            surface->startSystemMove();
        return;
    }
    if (!draggable_ || !isWindow())
        return;
    // Once the system has taken over the move, dragging_ stays false and mouseMoveEvent does not
    // move the window as well.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    // Screen coordinates are kept because positions relative to the window would shift as it
    // moves.
    dragStartCursor_ = event->globalPosition().toPoint();
    dragStartWindow_ = pos();
}

void CSkinnedWindow::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!dragging_)
        return;
    // The button may have been let go without a release event arriving here, so the drag ends at
    // the first move without it.
    if (!(event->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        return;
    }
    // Each move is reckoned from the start of the drag, so errors do not add up: window (100,
    // 100), cursor from (150, 120) to (170, 125), gives (120, 105).
    move(dragStartWindow_ + (event->globalPosition().toPoint() - dragStartCursor_));
}

void CSkinnedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void CSkinnedWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // An attached window also gets move events when it is placed inside its owner, and those are
    // not reported.
    if (isWindow())
        OnWindowMoved();
}

} // namespace korvo
