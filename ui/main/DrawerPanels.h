#pragma once

#include "schedule/ControllerScheduleHost.h"
#include "ui/main/MainWindowPanels.h"
#include "ui/panels/ScheduleDrawerActions.h"

#include <memory>

namespace korvo {

class CMainDlg;
class CRadioController;
class CRecordedDrawer;
class CScheduleDrawer;
class CScheduler;
class CUiState;
class Clock;
class Prompter;

// The main window's two drawers. They share one place on the screen: each
// is created the first time it is shown, and showing one hides the other.
// The tabs of either drawer go through the main window, which remembers
// which drawer the schedule button opens. The drawers are child windows of
// the main window: destroy this before the main window.
class CDrawerPanels : public MainWindowPanels {
public:
    CDrawerPanels(CMainDlg& mainWindow, CRadioController& controller, CScheduler& scheduler,
                  CUiState& uiState, Prompter& prompter, const Clock& clock);
    ~CDrawerPanels() override;

    void ShowScheduleDrawer() override;
    void ShowRecordedDrawer() override;
    void HideDrawers() override;
    bool ScheduleDrawerExists() const override { return scheduleDrawer_ != nullptr; }
    // The drawer rectangle (of the one shown, else the one stored) and the
    // schedule list's column widths.
    void StoreDrawerState(CUiState& state) override;
    void UpdateRecordedPlayEnabled() override;
    std::optional<NamedStart> PlayingRecord() const override;
    void ApplyColorScheme(int scheme) override;

    // What edits an event instead of the event dialog (tests); takes effect
    // when the schedule drawer is made.
    void SetEventEditor(CScheduleDrawerActions::EditEvent editor) { eventEditor_ = std::move(editor); }

    CScheduleDrawer* ScheduleDrawer() const { return scheduleDrawer_.get(); }
    CRecordedDrawer* RecordedDrawer() const { return recordedDrawer_.get(); }

private:
    CScheduleDrawer& MakeScheduleDrawer();
    CRecordedDrawer& MakeRecordedDrawer();
    int ColorScheme() const;

    CMainDlg& mainWindow_;
    CRadioController& controller_;
    CScheduler& scheduler_;
    CUiState& uiState_;
    Prompter& prompter_;
    const Clock& clock_;
    CControllerScheduleHost host_;
    CScheduleDrawerActions::EditEvent eventEditor_;
    std::unique_ptr<CScheduleDrawer> scheduleDrawer_;
    std::unique_ptr<CRecordedDrawer> recordedDrawer_;
};

} // namespace korvo
