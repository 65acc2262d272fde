#include "ui/desktop/DesktopIntegration.h"

#include "ui/main/MainDlg.h"

#include <QEvent>

namespace korvo {

CDesktopIntegration::CDesktopIntegration(CMainDlg& window, CRadioController& controller,
                                         CScheduler& scheduler, MainWindowPanels* panels, QDBusConnection bus)
    : window_(window), host_(window, controller, scheduler, panels), model_(controller, scheduler, host_),
      mpris_(model_, bus), notifications_(bus),
      notifier_(
          controller, scheduler, [&window] { return window.IsHiddenInTray(); }, notifications_)
{
    model_.requestRefresh = [this] { RequestRefresh(); };
    connect(&window_, &CMainDlg::NoticeWhileHidden, this,
            [this](const QString& summary, const QString& body) {
                notifications_.Send({summary.toStdString(), body.toStdString()});
            });
}

CDesktopIntegration::~CDesktopIntegration()
{
    window_.removeEventFilter(this);
}

bool CDesktopIntegration::Start()
{
    // Some changes come without a notification (the radio closed on the way
    // to the tray, the time shift switched): the window's showing and
    // hiding and its status timer catch those.
    window_.installEventFilter(this);
    connect(&window_.StatusTimer(), &QTimer::timeout, this, [this] { model_.Refresh(); });
    model_.Refresh();
    return mpris_.Register();
}

bool CDesktopIntegration::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        RequestRefresh();
    return QObject::eventFilter(watched, event);
}

// One refresh after the notification (and everyone's answer to it) is done.
void CDesktopIntegration::RequestRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            model_.Refresh();
        },
        Qt::QueuedConnection);
}

} // namespace korvo
