#pragma once

#include "ui/desktop/DesktopNotifier.h"
#include "ui/desktop/FreedesktopNotifications.h"
#include "ui/desktop/MainWindowPlayerHost.h"
#include "ui/desktop/MediaPlayerModel.h"
#include "ui/desktop/MprisService.h"

#include <QDBusConnection>
#include <QObject>

namespace korvo {

class CMainDlg;
class CRadioController;
class CScheduler;
class MainWindowPanels;

// The main window on the Linux desktop: its media-player interface on the
// session bus and notices while it waits in the notification area.
//
// Make it after the main window and before the window initialises, so that
// it hears the scheduler and the controller before the window does; call
// Start once the window is up.
class CDesktopIntegration final : public QObject {
    Q_OBJECT
public:
    CDesktopIntegration(CMainDlg& window, CRadioController& controller, CScheduler& scheduler,
                        MainWindowPanels* panels, QDBusConnection bus = QDBusConnection::sessionBus());
    ~CDesktopIntegration() override;

    // Offers the media-player interface; false when the bus refused it (the
    // program runs on without it).
    bool Start();

    CMediaPlayerModel& Model() { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestRefresh();

    CMainDlg& window_;
    CMainWindowPlayerHost host_;
    CMediaPlayerModel model_;
    CMprisService mpris_;
    CFreedesktopNotifications notifications_;
    CDesktopNotifier notifier_;
    bool refreshPending_ = false;
};

} // namespace korvo
