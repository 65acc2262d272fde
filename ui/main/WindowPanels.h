#pragma once

#include "ui/main/MainWindowPanels.h"
#include "ui/panels/TimeShiftPanelTarget.h"

#include <memory>

namespace korvo {

class CMainDlg;
class CRadioController;
class CEqualizerPanel;
class CTimeShiftPanel;
class CUiState;
class Prompter;

// Everything the main window opens: the time-shift panel (made here on first
// use, then only shown and hidden) and the preferences dialog, with the
// drawers handed on to the drawers' own set.
class CWindowPanels final : public MainWindowPanels {
public:
    CWindowPanels(CMainDlg& mainWindow, CRadioController& controller, CUiState& uiState, Prompter& prompter,
                  MainWindowPanels& drawers);
    ~CWindowPanels() override;

    bool TimeShiftPanelExists() const override { return timeShiftPanel_ != nullptr; }
    void ShowTimeShiftPanel(bool show) override;
    void TimeShiftPause() override;
    void UpdateTimeShiftPosition() override;
    void UpdateTimeShiftEnabled() override;
    void PlaceTimeShiftPanel() override;
    void ShowEqualizerPanel(bool show) override;

    void ShowScheduleDrawer() override { drawers_.ShowScheduleDrawer(); }
    void ShowRecordedDrawer() override { drawers_.ShowRecordedDrawer(); }
    void HideDrawers() override { drawers_.HideDrawers(); }
    bool ScheduleDrawerExists() const override { return drawers_.ScheduleDrawerExists(); }
    void StoreDrawerState(CUiState& state) override { drawers_.StoreDrawerState(state); }
    void UpdateRecordedPlayEnabled() override { drawers_.UpdateRecordedPlayEnabled(); }
    std::optional<NamedStart> PlayingRecord() const override { return drawers_.PlayingRecord(); }

    // The time-shift panel and the drawers that exist.
    void ApplyColorScheme(int scheme) override;
    void RunPreferences() override;

    CTimeShiftPanel* TimeShiftPanel() const { return timeShiftPanel_.get(); }
    CEqualizerPanel* EqualizerPanel() const { return equalizerPanel_.get(); }

private:
    CTimeShiftPanel& MakeTimeShiftPanel();
    CEqualizerPanel& MakeEqualizerPanel();
    void PlaceEqualizerPanel();

    CMainDlg& mainWindow_;
    CRadioController& controller_;
    CUiState& uiState_;
    Prompter& prompter_;
    MainWindowPanels& drawers_;
    CControllerTimeShiftTarget timeShiftTarget_;
    std::unique_ptr<CTimeShiftPanel> timeShiftPanel_;
    std::unique_ptr<CEqualizerPanel> equalizerPanel_;
};

} // namespace korvo
