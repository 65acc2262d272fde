// The main window's commands: buttons, sliders, presets, keys, the tray,
// Exit, and sleep and wake.
#include "app/RadioController.h"
#include "app/SleepTimer.h"
#include "platform/Clock.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/main/BufferSaveCommands.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainMessages.h"
#include "ui/main/PresetQuestions.h"
#include "ui/main/PresetRules.h"
#include "ui/main/ShortcutKeys.h"
#include "ui/main/TuningScale.h"
#include "ui/main/VolumeScale.h"
#include "ui/panels/AboutDlg.h"
#include "ui/panels/SelectorCombos.h"
#include "ui/skin/ControlKeys.h"
#include "ui/skin/WindowingCapabilities.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace korvo {
namespace {

// The preset list opens with these two command entries; OnPresetChosen takes any entry above them
// as a stored preset.
constexpr int kNewPresetEntry = 0;
constexpr int kRemovePresetEntry = 1;

} // namespace

// --- Radio buttons -----------------------------------------------------------

void CMainDlg::OnBand()
{
    core_.SwitchBand();
}

void CMainDlg::OnSeekUp()
{
    core_.Seek(true);
}

void CMainDlg::OnMuteToggle()
{
    // The latch still holds the old state here, so an unlatched button means the click asks for
    // mute. RefreshStatus later compares the latch with the controller and corrects it if the two
    // differ.
    const bool muted = muteButton_.IsLatched() == 0;
    muteButton_.SetLatched(muted ? 1 : 0);
    muteIndicator_.setText(muted ? QStringLiteral("Mute") : QString());
    update();
    controller_.SetMute(muted);
}

void CMainDlg::OnVolumeStep(bool up)
{
    int position = volume_.value();
    position = up ? VolumeScale::StepUp(position) : VolumeScale::StepDown(position);
    core_.ApplyVolume(VolumeScale::StepVolume(position));
}

// --- Sliders -------------------------------------------------------------------

// While the needle is held the dial shows where it points; letting go tunes.
void CMainDlg::OnTuningMoved(int position)
{
    const CTuningScale scale(controller_.GetPreferences()->GetFMFreqPref());
    const Band band = controller_.GetBand();
    ShowDialFrequency(scale.FrequencyAt(band, position, tuning_.maximum()), band);
}

void CMainDlg::OnTuningCommitted(int position)
{
    const CTuningScale scale(controller_.GetPreferences()->GetFMFreqPref());
    core_.TuneTo(scale.FrequencyAt(controller_.GetBand(), position, tuning_.maximum()));
}

// The volume follows the knob while it moves.
void CMainDlg::OnVolumeMoved(int position, bool /*committed*/)
{
    core_.ApplyVolume(VolumeScale::VolumeAt(position));
}

// --- Presets -------------------------------------------------------------------

void CMainDlg::OnPresetChosen(int entry)
{
    if (entry == kNewPresetEntry) {
        NewPreset();
    } else if (entry == kRemovePresetEntry) {
        RemovePreset();
    } else if (entry > kRemovePresetEntry) {
        core_.TunePreset(PresetSlotAt(presets_, entry));
    }
}

void CMainDlg::NewPreset()
{
    const int slot = FindFreePresetSlot([this](int s) { return controller_.GetPresetFrequency(s); });
    // With no free slot there is nothing to ask, so the list only goes back from the command entry
    // to the preset in use.
    if (slot < 0) {
        SelectCurrentPreset();
        return;
    }
    std::string number, bandName;
    FormatFrequency(controller_.GetFrequency(), controller_.GetBand(), number, bandName);
    // Slots count from 0 but the prompt counts from 1, so slot 0 is offered as "Preset #1". The
    // frequency now tuned is the suggested answer.
    const auto answer = presetQuestions_->AskNewPreset("Preset #" + std::to_string(slot + 1),
                                                       controller_.GetPresetName(slot), number);
    if (!answer) {
        SelectCurrentPreset();
        return;
    }
    if (const auto kHz = PresetFrequencyFromText(answer->frequencyText, controller_.GetBand())) {
        // A difference between the fitted name and the typed one is how shortening is noticed; the
        // fitted one is stored.
        const std::string name = CPreferences::PresetNameThatFits(answer->mnemonic);
        if (name != answer->mnemonic)
            ShowMessage(MainMessages::kPresetNameShortened);
        controller_.SetPreset(slot, *kHz, name);
    }
    // The list is refilled before tuning so that SelectCurrentPreset, which runs on PresetTuned,
    // can find the new entry in it.
    RefillPresets();
    controller_.TunePreset(slot);
}

void CMainDlg::RemovePreset()
{
    // Cancel gives no value and the blank entry gives -1; neither clears a preset. A frequency of
    // -1 marks a slot as free, which is what FindFreePresetSlot looks for.
    const auto slot = presetQuestions_->AskPresetToRemove();
    if (slot && *slot >= 0)
        controller_.SetPreset(*slot, -1, std::string());
    RefillPresets();
}

void CMainDlg::RefillPresets()
{
    FillPresetCombo(presets_, controller_, true);
}

void CMainDlg::SelectCurrentPreset()
{
    presets_.setCurrentIndex(FindPresetIndex(controller_.GetCurrentPreset(), presets_));
}

void CMainDlg::StepPreset(bool forward)
{
    const int count = presets_.count();
    const int current = presets_.currentIndex();
    // A negative result means there is no entry to step to, and both the selection and the tuning
    // stay as they are.
    const int entry = forward ? CShortcutKeys::NextPresetEntry(current, count)
                              : CShortcutKeys::PreviousPresetEntry(current, count);
    if (entry < 0)
        return;
    presets_.setCurrentIndex(entry);
    OnPresetChosen(entry);
}

// --- Keys ------------------------------------------------------------------------

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return CSkinnedWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window; an open dialog or popup keeps its own.
    if (!widget || widget->window() != this || QApplication::activePopupWidget())
        return CSkinnedWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A control reached by Tab keeps its own keys (Space presses a button,
    // the arrows move a slider); the shortcuts have the rest.
    const bool modified =
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (widget == QApplication::focusWidget() && FocusedControlKeepsKey(widget, key->key(), modified))
        return CSkinnedWindow::eventFilter(watched, event);
    return CShortcutKeys::Filter(key->key(), press, [&](int code, bool ctrl) {
        return HandleShortcutKey(code, key->isAutoRepeat() ? 2 : 1, ctrl ? 1 : 0);
    });
}

bool CMainDlg::HandleShortcutKey(int key, int /*repeatCount*/, int flags)
{
    const ShortcutAction action = CShortcutKeys::ActionFor(key, (flags & 1) != 0);
    const bool presetKey = action == ShortcutAction::SeekUp || action == ShortcutAction::SeekDown ||
                           action == ShortcutAction::NextPreset || action == ShortcutAction::PreviousPreset;
    if (presetKey && !presets_.isEnabled())
        return true;
    switch (action) {
    case ShortcutAction::None:
        return false;
    case ShortcutAction::CloseToTray:
        OnCloseToTray();
        break;
    case ShortcutAction::ToggleMute:
        OnMuteToggle();
        break;
    case ShortcutAction::VolumeUp:
        OnVolumeStep(true);
        break;
    case ShortcutAction::VolumeDown:
        OnVolumeStep(false);
        break;
    case ShortcutAction::SeekUp:
        core_.Seek(true);
        break;
    case ShortcutAction::SeekDown:
        core_.Seek(false);
        break;
    case ShortcutAction::NextPreset:
        StepPreset(true);
        break;
    case ShortcutAction::PreviousPreset:
        StepPreset(false);
        break;
    case ShortcutAction::TimeShiftPause:
        if (panels_->TimeShiftPanelExists())
            panels_->TimeShiftPause();
        break;
    case ShortcutAction::ToggleEqualizer:
        OnEqualizerButton();
        break;
    case ShortcutAction::SaveHeard:
        bufferSaves_->SaveLast(CBufferSaveCommands::kShortcutSeconds, false);
        break;
    }
    return true;
}

// --- Panels and drawers ---------------------------------------------------------

void CMainDlg::OnTimeShiftButton()
{
    // The new state goes to the button, the panel and the saved window state together.
    // ShowFromTray reads the saved value to bring the panel back.
    const bool show = timeShiftButton_.IsLatched() == 0;
    timeShiftButton_.SetLatched(show ? 1 : 0);
    panels_->ShowTimeShiftPanel(show);
    uiState_.SetDrawerOpen(show);
    uiState_.Save();
}

void CMainDlg::OnEqualizerButton()
{
    const bool show = eqButton_.IsLatched() == 0;
    eqButton_.SetLatched(show ? 1 : 0);
    panels_->ShowEqualizerPanel(show);
    uiState_.SetEqualizerOpen(show);
    uiState_.Save();
}

void CMainDlg::OnToggleTimeShift()
{
    controller_.SetTimeShift(!controller_.IsTimeShiftOn());
    // The state is read back from the controller, so what is saved is the state it actually took,
    // not the one requested.
    uiState_.SetTimeShiftRecord(controller_.IsTimeShiftOn());
    panels_->UpdateTimeShiftEnabled();
}

void CMainDlg::OnScheduleButton()
{
    // The button brings up whichever drawer was shown last; the two methods below keep that choice
    // up to date.
    if (scheduleDrawerIsCurrent_)
        ShowScheduleDrawer();
    else
        ShowRecordedDrawer();
}

void CMainDlg::ShowScheduleDrawer()
{
    panels_->ShowScheduleDrawer();
    scheduleDrawerIsCurrent_ = true;
}

void CMainDlg::ShowRecordedDrawer()
{
    panels_->ShowRecordedDrawer();
    scheduleDrawerIsCurrent_ = false;
}

void CMainDlg::OnPreferences()
{
    panels_->RunPreferences();
}

void CMainDlg::OnAbout()
{
    CAboutDlg(this).DoModal();
}

void CMainDlg::OnWindowMoved()
{
    // The panel is docked below the main window and has to follow it.
    panels_->PlaceTimeShiftPanel();
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void CMainDlg::FillContextMenu(QMenu& menu)
{
    menu.setObjectName(QStringLiteral("137"));
    connect(menu.addAction(QStringLiteral("Preferences")), &QAction::triggered, this,
            &CMainDlg::OnPreferences);
    connect(menu.addAction(QStringLiteral("Toggle Timeshift")), &QAction::triggered, this,
            &CMainDlg::OnToggleTimeShift);
    connect(menu.addAction(QStringLiteral("About")), &QAction::triggered, this, &CMainDlg::OnAbout);
    // What the menu always held keeps its order; newer entries follow it.
    menu.addSeparator();
    sleep_.AddMenuEntries(menu);
    bufferSaves_->AddMenu(menu);
}

// --- Sleep timer ---------------------------------------------------------------------

// What the sleep timer never cuts: it waits for these to end.
bool CMainDlg::KeepsAwake() const
{
    return controller_.IsRecording() || EventRunning() || recordButton_.IsLatched() != 0 ||
           recordingStarting_ || eventStarting_;
}

// The fade acts on what is heard only: the stored volume stays as the user
// set it, so the next start plays at that volume and the settings are not
// written at every step.
void CMainDlg::ApplySleepFade(double level)
{
    if (level >= 1.0) {
        if (const auto from = std::exchange(sleepFadeFrom_, std::nullopt))
            controller_.CAudioEngine::SetVolume(*from);
        return;
    }
    if (!RadioOpen() || controller_.IsMuted())
        return;
    if (!sleepFadeFrom_) {
        std::int32_t volume = controller_.GetPreferences()->GetLastVol();
        controller_.GetVolume(volume);
        sleepFadeFrom_ = volume;
    }
    controller_.CAudioEngine::SetVolume(FadedVolume(*sleepFadeFrom_, level));
}

// Closes the radio as Esc does; in the tray with the radio closed there is
// nothing left to close.
void CMainDlg::OnSleepEnd()
{
    if (!hiddenInTray_ || RadioOpen())
        OnCloseToTray();
}

void CMainDlg::ShowBufferSaveMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    bufferSaves_->AddMenu(menu)->exec(globalPos);
}

// --- Tray, close and exit ---------------------------------------------------------

void CMainDlg::OnCloseToTray()
{
    if (EventRunning() || core_.IsInstantRecording()) {
        ShowMessage(MainMessages::kCloseRefused);
        return;
    }
    if (RadioOpen())
        controller_.Close();
    RefreshStatus();
    HideToTray();
}

void CMainDlg::HideToTray()
{
    core_.Timers().StopStatus();
    panels_->HideDrawers();
    panels_->ShowTimeShiftPanel(false);
    panels_->ShowEqualizerPanel(false);
    hiddenInTray_ = true;
    // Without a notification area the window only goes down to the task bar.
    if (CTrayIcon::IsTrayAvailable())
        hide();
    else
        showMinimized();
}

void CMainDlg::OnOpenWindow()
{
    // If the radio cannot be opened, the window stays in the tray.
    if (!RadioOpen() && !OpenRadio())
        return;
    UpdateControlStates();
    ShowFromTray();
}

void CMainDlg::ShowFromTray()
{
    showNormal();
    raise();
    activateWindow();
    hiddenInTray_ = false;
    StartTimers();
    const bool drawerOpen = uiState_.GetDrawerOpen();
    if (drawerOpen)
        timeShiftButton_.SetLatched(1);
    panels_->ShowTimeShiftPanel(drawerOpen);
    panels_->ShowEqualizerPanel(eqButton_.IsLatched() != 0);
}

// Closing the window from the desktop (its task bar entry, a keyboard
// shortcut of the window manager) closes it to the notification area.
void CMainDlg::closeEvent(QCloseEvent* event)
{
    // Ignored in every case, so Qt does not close the window itself; leaving the program goes
    // through OnExit.
    event->ignore();
    if (!hiddenInTray_)
        OnCloseToTray();
}

// A window that went down to the task bar for want of a notification area
// comes back as "Open Window" does.
void CMainDlg::changeEvent(QEvent* event)
{
    CSkinnedWindow::changeEvent(event);
    // Queued, so the state change is finished before OnOpenWindow changes the window's state
    // again.
    if (event->type() == QEvent::WindowStateChange && hiddenInTray_ && !isMinimized() && isVisible())
        QMetaObject::invokeMethod(this, &CMainDlg::OnOpenWindow, Qt::QueuedConnection);
}

void CMainDlg::OnExit()
{
    core_.StopTimers();
    // Where the desktop does not say where the window stands, the position
    // stored by a session that could place it stays.
    if (CurrentWindowingCapabilities().placesTopLevels) {
        const QRect frame = geometry();
        uiState_.SetWindowPosition(
            {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()});
    }
    panels_->StoreDrawerState(uiState_);
    // What is recorded is filed before the schedule is saved; closing the
    // radio alone would finish the files but leave them unlisted.
    bufferSaves_->FinishBeforeExit();
    core_.Exit();
    ShowInstantRecording();
    emit ExitRequested();
}

void CMainDlg::OnCancelEvent()
{
    if (EventRunning())
        scheduler_.StopCurrent();
}

// --- Sleep and wake -----------------------------------------------------------------

void CMainDlg::OnSuspend()
{
    recordingStarting_ = false;
    core_.Suspend();
    UpdateControlStates();
}

void CMainDlg::OnResume()
{
    core_.Resume(!hiddenInTray_);
    if (!hiddenInTray_)
        SelectCurrentPreset();
    UpdateControlStates();
}

} // namespace korvo
