#include "ui/panels/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace korvo {

namespace {

// A small receiver face for desktops where neither the application nor the
// icon theme gives one, so the notification area never shows a blank.
QIcon DrawnIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 48, 60), 1.5));
    painter.setBrush(QColor(176, 219, 245));
    painter.drawRoundedRect(QRectF(2.5, 8.5, 27, 19), 4, 4);
    painter.setBrush(QColor(40, 48, 60));
    painter.drawEllipse(QRectF(18, 12, 9, 9)); // tuning knob
    painter.setPen(QPen(QColor(40, 48, 60), 1.2));
    for (int x = 6; x <= 14; x += 4)
        painter.drawLine(QPointF(x, 12.5), QPointF(x, 23.5)); // speaker grille
    painter.drawLine(QPointF(8, 8), QPointF(22, 2));          // antenna
    return QIcon(pixmap);
}

QIcon ProgramIcon()
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("korvo"));
    return icon.isNull() ? DrawnIcon() : icon;
}

TrayMouse ToTrayMouse(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayMouse::LeftButtonDown;
    case QSystemTrayIcon::DoubleClick:
        return TrayMouse::LeftDoubleClick;
    case QSystemTrayIcon::Context:
        return TrayMouse::RightButtonUp;
    default:
        return TrayMouse::Other;
    }
}

} // namespace

CTrayIcon::CTrayIcon(int id, QObject* parent) : QObject(parent), id_(id), tray_(new QSystemTrayIcon(this))
{
    BuildMenu();
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (window_)
            emit Notification(id_, ToTrayMouse(reason));
    });
}

CTrayIcon::~CTrayIcon()
{
    SetIcon(0);
    delete menu_;
}

void CTrayIcon::BuildMenu()
{
    menu_ = new QMenu(QStringLiteral("Operations"));
    menu_->setWindowTitle(menu_->title()); // the name screen readers give the open menu
    auto addCommand = [this](const QString& text, int command) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(QString::number(command));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { emit Command(command); });
        return action;
    };
    QAction* open = addCommand(QStringLiteral("Open Window"), kOpenWindowCommand);
    addCommand(QStringLiteral("Exit"), kExitCommand);
    menu_->setDefaultAction(open);
    QFont bold = open->font();
    bold.setBold(true); // not every style marks the default entry
    open->setFont(bold);
}

void CTrayIcon::SetNotificationWnd(QWidget* window)
{
    window_ = window;
}

bool CTrayIcon::SetIcon(int id)
{
    if (id == 0)
        return SetIcon(nullptr, nullptr);
    const QIcon icon = ProgramIcon();
    const std::string noTip; // the program has no tip string of its own
    return SetIcon(&icon, &noTip);
}

bool CTrayIcon::SetIcon(const QIcon* icon, const std::string* tip)
{
    if (!icon && !shown_)
        return true;
    if (tip)
        StoreTip(*tip);
    tray_->setToolTip(tip_);
    if (!icon) {
        tray_->hide();
        shown_ = false;
        return true;
    }
    tray_->setIcon(*icon);
    // Without a tray host the icon waits hidden; Qt docks it into one that
    // starts later, or comes back after a restart.
    tray_->show();
    shown_ = true;
    return IsTrayAvailable();
}

void CTrayIcon::StoreTip(const std::string& text)
{
    const QString tip = QString::fromStdString(text);
    // Whole characters are kept: a surrogate pair is never split by the cut.
    qsizetype cut = 0;
    for (int count = 0; cut < tip.size() && count < kMaxTipLength; ++count)
        cut += tip.at(cut).isHighSurrogate() && cut + 1 < tip.size() ? 2 : 1;
    tip_ = tip.left(cut);
}

bool CTrayIcon::SetTooltip(const std::string& text)
{
    StoreTip(text);
    tray_->setToolTip(tip_);
    return shown_ && IsTrayAvailable();
}

QString CTrayIcon::Tooltip() const
{
    return tray_->toolTip();
}

bool CTrayIcon::IsTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CTrayIcon::OnTrayNotification(int id, TrayMouse message)
{
    if (id != id_ || (message != TrayMouse::RightButtonUp && message != TrayMouse::LeftDoubleClick))
        return false;
    QAction* first = menu_->actions().value(0);
    if (!first)
        return false;
    if (message == TrayMouse::LeftDoubleClick) {
        emit Command(first->data().toInt());
        return true;
    }
    menu_->setDefaultAction(first);
    if (window_ && window_->isVisible())
        window_->activateWindow(); // so the menu closes when the person clicks elsewhere
    menu_->popup(QCursor::pos());
    return true;
}

} // namespace korvo
