#include "ui/desktop/KorvoApp.h"

#include "app/RadioController.h"
#include "platform/Clock.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/desktop/DesktopIntegration.h"
#include "ui/main/DrawerPanels.h"
#include "ui/main/LogindPowerMonitor.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainMessages.h"
#include "ui/main/QuitSignals.h"
#include "ui/main/WindowPanels.h"
#include "ui/panels/QtPrompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace korvo {
namespace {

// The window with the windows docked to it (the time-shift panel, a
// drawer), each where it stands on the screen; a dialog open over the window
// is pictured alone.
QImage PictureOf(CMainDlg& window)
{
    if (QWidget* dialog = QApplication::activeModalWidget())
        return dialog->grab().toImage();
    std::vector<QWidget*> shown{&window};
    QRect area = window.geometry();
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && other->parentWidget() == &window &&
            !(other->windowType() == Qt::Popup)) {
            shown.push_back(other);
            area |= other->geometry();
        }
    }
    // One pixel per device pixel, so a display that scales shows its sharp art.
    const qreal ratio = window.devicePixelRatioF();
    QImage picture(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (QWidget* each : shown)
        painter.drawPixmap(each->geometry().topLeft() - area.topLeft(), each->grab());
    return picture;
}

// Writes the picture at the windows' own size and ends the program, or,
// asked to keep running, says where it is and goes on.
void TakeScreenshot(CMainDlg& window, const QString& file, CRadioController& controller, bool keepRunning)
{
    const bool saved = PictureOf(window).save(file, "PNG");
    if (!saved)
        std::fprintf(stderr, "Could not write %s\n", file.toLocal8Bit().constData());
    if (keepRunning && saved) {
        std::printf("Screenshot: %s\n", file.toLocal8Bit().constData());
        std::fflush(stdout);
        return;
    }
    controller.Close();
    QApplication::exit(saved ? 0 : 1);
}

} // namespace

CKorvoApp::~CKorvoApp() = default;

bool CKorvoApp::InitInstance()
{
    if (instanceLock_.Acquire() == S_OK)
        return true;
    const std::string name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    QtPrompter().ShowMessage(MainMessages::kAlreadyRunning, name, MessageButtons::Ok,
                             MessageIcon::Exclamation);
    return false;
}

int CKorvoApp::Run(CRadioController& controller, const StartOptions& options)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvo/korvo.svg")));
    CUiState uiState;
    uiState.LoadUiState();
    if (options.largeGui)
        uiState.SetLargeGUI(*options.largeGui);
    if (options.colorScheme)
        controller.GetPreferences()->SetBkColor(*options.colorScheme);
    if (options.timeShiftPanel) {
        uiState.SetDrawerOpen(true);
        uiState.SetTimeShiftRecord(true);
    }
    if (options.equalizerPanel) {
        uiState.SetEqualizerOpen(true);
        const Band band = controller.GetPreferences()->GetLastBand();
        EqualizerSettings music = WithEqualizerPreset(controller.GetEqualizer(band), EqualizerPreset::Music);
        music.on = true;
        controller.SetEqualizer(band, music);
    }

    SystemClock clock;
    QtPrompter prompter;
    CControllerScheduleHost host(controller, &prompter);
    CScheduler scheduler(host, clock);
    CLogindPowerMonitor power;
    CMainDlg window(
        {controller, scheduler, uiState, prompter, clock, &power, nullptr, nullptr, nullptr, &host});
    prompter.SetOwner(&window);
    CDrawerPanels drawers(window, controller, scheduler, uiState, prompter, clock);
    CWindowPanels panels(window, controller, uiState, prompter, drawers);
    window.SetPanels(&panels);
    // Made before the window initialises, so it hears each event begin first.
    CDesktopIntegration desktop(window, controller, scheduler, &panels);
    // A logout or a kill ends the program as its Exit command does, also
    // while the start-up's messages are open.
    bool exited = false;
    QObject::connect(&window, &CMainDlg::ExitRequested, qApp, [&exited] {
        exited = true;
        QApplication::exit(0);
    });
    CQuitSignals quitSignals(
        [&window](int) { ExitOutsideModalDialogs(&window, [&window] { window.OnExit(); }); });
    if (!window.Initialize())
        return -1;
    if (exited) { // a quit signal ended a start-up message
        instanceLock_.Release();
        return 0;
    }
    window.show();
    desktop.Start();
    if (!options.screenshotFile.isEmpty())
        QTimer::singleShot(500, &window, [&] {
            TakeScreenshot(window, options.screenshotFile, controller, options.keepRunning);
        });
    if (options.onShown)
        QTimer::singleShot(0, &window, [&] { options.onShown(window); });
    const int code = QApplication::exec();
    controller.Close();
    instanceLock_.Release();
    return code;
}

} // namespace korvo
