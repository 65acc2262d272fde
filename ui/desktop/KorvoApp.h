#pragma once

#include "app/SingleInstance.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvo {

class CMainDlg;
class CRadioController;

// How the program starts beyond what it stores: korvo-demo's options.
struct StartOptions {
    std::optional<bool> largeGui;           // the large look instead of the stored choice
    std::optional<int> colorScheme;         // 0-5 instead of the stored scheme
    bool timeShiftPanel = false;            // time shift on, its panel open under the window
    bool equalizerPanel = false;            // the equaliser on (Music), its panel open under the window
    QString screenshotFile;                 // write a picture of the window once shown, then end
    bool keepRunning = false;               // after the picture, print its path and go on
    std::function<void(CMainDlg&)> onShown; // runs once the window is up (scripted sessions)
};

// The application: one running copy (the "KorvoApp" lock), then the main
// window for the life of the program. Construct it after the QApplication.
class CKorvoApp {
public:
    CKorvoApp() = default;
    ~CKorvoApp();

    // Takes the single-copy lock. A second copy shows "Korvo already
    // running." (captioned with the program's name) and must end: false.
    bool InitInstance();

    // Loads the window state, builds the scheduler and the main window on
    // `controller`, and runs until Exit. The process's exit code.
    int Run(CRadioController& controller, const StartOptions& options = {});

private:
    CSingleInstance instanceLock_;
};

} // namespace korvo
