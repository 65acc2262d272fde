#pragma once

#include "ui/main/StatusText.h"

#include <optional>

namespace korvo {

class CUiState;

// What the main window asks of the windows it opens: the time-shift panel,
// the schedule and recorded-files drawers and the preferences dialog. The
// main window calls these at the moments its commands, timers and
// notifications give; an implementation creates each window on first use.
// This base has none of them yet: every call does nothing visible.
class MainWindowPanels {
public:
    virtual ~MainWindowPanels() = default;

    // Time-shift panel.
    virtual bool TimeShiftPanelExists() const { return false; }
    // Shows the panel (created on first use) docked below the main window,
    // or hides it.
    virtual void ShowTimeShiftPanel(bool /*show*/) {}
    virtual void TimeShiftPause() {}          // F9: the panel's pause button
    virtual void UpdateTimeShiftPosition() {} // every status tick
    virtual void UpdateTimeShiftEnabled() {}
    virtual void PlaceTimeShiftPanel() {} // after the main window moved, with the equaliser panel

    // Equaliser panel: shows it (created on first use) docked below the main
    // window, or below the time-shift panel while that is shown; or hides it.
    virtual void ShowEqualizerPanel(bool /*show*/) {}

    // Drawers. Each shows the drawer, creating it on first use, and hides the
    // other one when that was the current one.
    virtual void ShowScheduleDrawer() {}
    virtual void ShowRecordedDrawer() {}
    virtual void HideDrawers() {}
    virtual bool ScheduleDrawerExists() const { return false; }
    // The schedule drawer's rectangle and column widths into the window state.
    virtual void StoreDrawerState(CUiState& /*state*/) {}
    virtual void UpdateRecordedPlayEnabled() {}
    // The record the recorded-files drawer plays, if any.
    virtual std::optional<NamedStart> PlayingRecord() const { return std::nullopt; }

    // Paints the panel and the drawers that exist in the colour scheme.
    virtual void ApplyColorScheme(int /*scheme*/) {}

    // The "Preferences" command: the dialog and everything after its OK.
    virtual void RunPreferences() {}
};

} // namespace korvo
