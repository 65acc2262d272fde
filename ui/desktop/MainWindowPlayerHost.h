#pragma once

#include "ui/desktop/MediaPlayerHost.h"

namespace korvo {

class CMainDlg;
class CRadioController;
class CScheduler;
class MainWindowPanels;

// The main window behind the desktop's media-player controls: Next and
// Previous are its Right and Left keys, Raise its "Open Window", Quit its
// Exit.
class CMainWindowPlayerHost final : public MediaPlayerHost {
public:
    CMainWindowPlayerHost(CMainDlg& window, CRadioController& controller, CScheduler& scheduler,
                          MainWindowPanels* panels);

    bool PresetsSteppable() override;
    void StepPreset(bool forward) override;
    std::optional<NamedStart> PlayingRecord() override;
    void Raise() override;
    void Quit() override;

private:
    CMainDlg& window_;
    CRadioController& controller_;
    CScheduler& scheduler_;
    MainWindowPanels* panels_;
};

} // namespace korvo
