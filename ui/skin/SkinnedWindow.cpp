#include "ui/skin/SkinnedWindow.h"

#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinArt.h"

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
    for (SkinScaled* control : growing_)
        control->SetScale(scale_);

    const Qt::WindowFlags kind = owner ? Qt::Tool : Qt::Window;
    setParent(owner, kind | Qt::FramelessWindowHint);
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
    QImage loaded = SkinArt::LoadPicture(backgrounds_[static_cast<size_t>(scheme)]);
    if (loaded.isNull())
        return;
    background_ = std::move(loaded);
    repaint();
}

void CSkinnedWindow::GrowWithWindow(SkinScaled& control)
{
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
    if (!injectedDpi_.isNull())
        return injectedDpi_;
    const QScreen* display = screen();
    if (!display)
        return QPoint(96, 96);
    return QPoint(static_cast<int>(std::lround(display->logicalDotsPerInchX())),
                  static_cast<int>(std::lround(display->logicalDotsPerInchY())));
}

void CSkinnedWindow::paintEvent(QPaintEvent*)
{
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, background_.size() != size());
    painter.drawImage(rect(), background_);
}

void CSkinnedWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!draggable_ || event->button() != Qt::LeftButton || !isWindow())
        return;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    dragStartCursor_ = event->globalPosition().toPoint();
    dragStartWindow_ = pos();
}

void CSkinnedWindow::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!dragging_)
        return;
    if (!(event->buttons() & Qt::LeftButton)) {
        dragging_ = false;
        return;
    }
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
    if (isWindow())
        OnWindowMoved();
}

} // namespace korvo
