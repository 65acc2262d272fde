/*
 * Makes the time-shift and equaliser panels on first use and afterwards shows, hides and places
 * them. The equaliser's place depends on the time-shift panel, so a change to that one is followed
 * by placing the equaliser again. Both panels send their shortcut keys to the main window, and
 * calls for a panel not yet made do nothing unless they show it. Colour changes from the
 * preferences go on to the main window, the panels and the drawers.
 */
#include "ui/main/WindowPanels.h"

#include "app/RadioController.h"
#include "settings/Preferences.h"
#include "settings/UiState.h"
#include "ui/main/MainDlg.h"
#include "ui/panels/EqualizerPanel.h"
#include "ui/panels/PreferencesDlg.h"
#include "ui/panels/TimeShiftPanel.h"

namespace korvo {

// The arguments are kept by reference and must outlive this object. The time-shift target is
// declared ahead of the panel that is given it, so it is destroyed after it.
CWindowPanels::CWindowPanels(CMainDlg& mainWindow, CRadioController& controller, CUiState& uiState,
                             Prompter& prompter, MainWindowPanels& drawers)
    : mainWindow_(mainWindow), controller_(controller), uiState_(uiState), prompter_(prompter),
      drawers_(drawers), timeShiftTarget_(controller)
{
}

// Defined here, where the panel types are complete; the header just declares them, and unique_ptr
// needs the full type to delete.
CWindowPanels::~CWindowPanels() = default;

CTimeShiftPanel& CWindowPanels::MakeTimeShiftPanel()
{
    if (timeShiftPanel_)
        return *timeShiftPanel_;
    auto shortcuts = [this](int key, int repeatCount, int flags) {
        return mainWindow_.HandleShortcutKey(key, repeatCount, flags);
    };
    timeShiftPanel_ =
        std::make_unique<CTimeShiftPanel>(timeShiftTarget_, controller_, uiState_, &mainWindow_,
                                          controller_.GetPreferences()->GetBkColor(), shortcuts);
    timeShiftPanel_->CreateSkinned(&mainWindow_, uiState_.GetLargeGUI());
    // A right click on the panel offers "Save What I Heard".
    timeShiftPanel_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel is also the connection's context, so the lambda cannot run once the panel is gone.
    // The click comes in the panel's coordinates, while the menu needs screen ones.
    QObject::connect(
        timeShiftPanel_.get(), &QWidget::customContextMenuRequested, timeShiftPanel_.get(),
        [this](const QPoint& at) { mainWindow_.ShowBufferSaveMenu(timeShiftPanel_->mapToGlobal(at)); });
    return *timeShiftPanel_;
}

void CWindowPanels::ShowTimeShiftPanel(bool show)
{
    // Hiding comes before the equaliser is placed, because a hidden time-shift panel no longer
    // counts in timeShiftRect.
    if (!show) {
        if (timeShiftPanel_)
            timeShiftPanel_->hide();
        PlaceEqualizerPanel(); // it moves up under the main window
        return;
    }
    CTimeShiftPanel& panel = MakeTimeShiftPanel();
    // Placed and brought up to date before it is shown, so it does not appear in an old place. The
    // equaliser follows after show(), when timeShiftRect reports the panel.
    panel.PlaceBelowParent();
    panel.UpdatePosition();
    panel.show();
    panel.raise();
    PlaceEqualizerPanel();
}

CEqualizerPanel& CWindowPanels::MakeEqualizerPanel()
{
    if (equalizerPanel_)
        return *equalizerPanel_;
    auto shortcuts = [this](int key, int repeatCount, int flags) {
        return mainWindow_.HandleShortcutKey(key, repeatCount, flags);
    };
    // A callback rather than a fixed rectangle, so each call gives the panel's present geometry,
    // or nothing while it is hidden or not yet made.
    auto timeShiftRect = [this]() -> std::optional<QRect> {
        if (timeShiftPanel_ && timeShiftPanel_->isVisible())
            return timeShiftPanel_->geometry();
        return std::nullopt;
    };
    equalizerPanel_ = std::make_unique<CEqualizerPanel>(
        controller_, &mainWindow_, controller_.GetPreferences()->GetBkColor(), shortcuts, timeShiftRect);
    equalizerPanel_->CreateSkinned(&mainWindow_, uiState_.GetLargeGUI());
    return *equalizerPanel_;
}

void CWindowPanels::ShowEqualizerPanel(bool show)
{
    if (!show) {
        if (equalizerPanel_)
            equalizerPanel_->hide();
        return;
    }
    CEqualizerPanel& panel = MakeEqualizerPanel();
    // Loaded at each showing, since the panel is kept between showings.
    panel.ShowStoredSettings();
    panel.PlaceBelowParent();
    panel.show();
    panel.raise();
}

void CWindowPanels::PlaceEqualizerPanel()
{
    // A hidden equaliser can be skipped: ShowEqualizerPanel places it before showing it.
    if (equalizerPanel_ && equalizerPanel_->isVisible())
        equalizerPanel_->PlaceBelowParent();
}

void CWindowPanels::TimeShiftPause()
{
    // A hidden panel still takes the pause; one never opened does not.
    if (timeShiftPanel_)
        timeShiftPanel_->OnPause();
}

void CWindowPanels::UpdateTimeShiftPosition()
{
    if (timeShiftPanel_)
        timeShiftPanel_->UpdatePosition();
}

void CWindowPanels::UpdateTimeShiftEnabled()
{
    if (timeShiftPanel_)
        timeShiftPanel_->UpdateEnabled();
}

void CWindowPanels::PlaceTimeShiftPanel()
{
    // The time-shift panel moves first, as the equaliser is placed by its geometry.
    if (timeShiftPanel_)
        timeShiftPanel_->PlaceBelowParent();
    PlaceEqualizerPanel();
}

void CWindowPanels::ApplyColorScheme(int scheme)
{
    // A panel not made yet needs no call here: it is given the preferences' colour when it is
    // made.
    if (timeShiftPanel_)
        timeShiftPanel_->ApplyScheme(scheme);
    if (equalizerPanel_)
        equalizerPanel_->ApplyScheme(scheme);
    drawers_.ApplyColorScheme(scheme);
}

void CWindowPanels::RunPreferences()
{
    PreferencesCommandHooks hooks;
    hooks.applyColorScheme = [this](int scheme) {
        mainWindow_.ApplyScheme(scheme);
        ApplyColorScheme(scheme);
    };
    hooks.updateTuningDisplay = [this] { mainWindow_.UpdateTuningDisplay(); };
    hooks.updateControlStates = [this] { mainWindow_.UpdateControlStates(); };
    RunPreferencesCommand(controller_, uiState_, prompter_, std::move(hooks), &mainWindow_);
}

} // namespace korvo
