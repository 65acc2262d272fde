#pragma once

#include "core/KorvoCore.h"
#include "notify/Attachment.h"
#include "notify/Observer.h"
#include "platform/DeviceChange.h"
#include "platform/QtUiDispatcher.h"
#include "schedule/ControllerScheduleHost.h"
#include "ui/main/MainWindowPanels.h"
#include "ui/main/SleepTimerControl.h"
#include "ui/main/StatusText.h"
#include "ui/panels/TrayIcon.h"
#include "ui/skin/BmpButton.h"
#include "ui/skin/SkinBitmap.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"
#include "ui/skin/SkinnedWindow.h"

#include <QComboBox>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace korvo {

class CBufferSaveCommands;
class CRadioController;
class CScheduler;
class CSchedEvent;
class CUiState;
class Clock;
class Prompter;
class PowerMonitor;
class PresetQuestions;

// What the main window is given: the program's controller and scheduler,
// the window state of Schedule.ini (loaded already), the prompter and the
// clock. The rest is optional.
struct MainDlgServices {
    CRadioController& controller;
    CScheduler& scheduler;
    CUiState& uiState;
    Prompter& prompter;
    const Clock& clock;
    PowerMonitor* power = nullptr;              // none: sleep is not watched
    PresetQuestions* presetQuestions = nullptr; // none: the program's dialogs
    MainWindowPanels* panels = nullptr;         // none: no panel or drawer yet
    // Ends the process at once (the receiver is held by another program).
    std::function<void(int code)> endProcess;
    // Repairs and files the recording the last run left unfinished before
    // the schedule is loaded; none: nothing is recovered.
    IScheduleHost* scheduleHost = nullptr;
};

// The program's main window: the face of the radio, a view of the
// application core. It follows the radio, the audio and the schedule through
// their notifications, drives the receiver's lights, hides into the
// notification area and is where keys, device and power events arrive; what
// they ask for (tune, record, sleep, exit) the core does.
class CMainDlg : public CSkinnedWindow, public CObserver, public DeviceNotifyTarget {
    Q_OBJECT
public:
    explicit CMainDlg(MainDlgServices services, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Creates the window and initialises it: colour scheme, size and place,
    // art, the radio opened with the stored state, presets, schedule,
    // timers, control states and status. The window is not shown. False
    // when the radio is held by another program (the process then ends).
    bool Initialize();

    // Notifications of the controller, the scheduler and the recorded list.
    void Update(CNotification* notification) override;
    // Device arrival and removal, passed on to the radio.
    void OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data) override;

    // A key press; `flags` bit 0 is the Ctrl flag. True when handled (the
    // time-shift panel hands its keys here too).
    bool HandleShortcutKey(int key, int repeatCount, int flags);
    // "Save What I Heard" on its own, where the time-shift panel is clicked.
    void ShowBufferSaveMenu(const QPoint& globalPos);
    CBufferSaveCommands& BufferSaves() { return *bufferSaves_; }

    void RefreshStatus();
    void UpdateControlStates();
    void UpdateTuningDisplay();
    // Paints the face and the captions' ink in a colour scheme (0-5).
    void ApplyScheme(int scheme);

    // Commands.
    void OnBand();
    void OnSeekUp();
    void OnInstantRecord();
    void OnTimeShiftButton();
    void OnEqualizerButton(); // F7 too: shows or hides the equaliser panel
    void OnScheduleButton();
    void OnPresetChosen(int entry);
    void OnMuteToggle();
    void OnVolumeStep(bool up);
    void OnCloseToTray();
    void OnOpenWindow();
    void OnExit();
    void OnPreferences();
    void OnToggleTimeShift();
    void OnAbout();
    void OnCancelEvent();
    void ShowScheduleDrawer();
    void ShowRecordedDrawer();

    // Sleep and wake.
    void OnSuspend();
    void OnResume();

    // Timers 254 (status) and 255 (schedule).
    void OnStatusTimer();
    void OnScheduleTimer();
    const QTimer& StatusTimer() const { return core_.Timers().Status(); }
    const QTimer& ScheduleTimer() const { return core_.Timers().Schedule(); }

    void HideToTray();
    void ShowFromTray();
    bool IsHiddenInTray() const { return hiddenInTray_; }
    // The record button's latch, which shows whether an instant recording runs.
    bool IsRecordLatched() const { return recordButton_.IsLatched() != 0; }
    const CInstantRecording& InstantRecording() const { return core_.InstantRecording(); }
    const std::string& StatusLine() const { return statusLine_; }
    // The file of the instant recording filed last; empty before one.
    const std::string& LastRecordingPath() const { return core_.LastRecordingPath(); }
    CKorvoCore& Core() { return core_; }
    CTrayIcon& TrayIcon() { return trayIcon_; }
    // The sleep timer of the window's and the tray's menus.
    CSleepTimerControl& SleepTimer() { return sleep_; }
    // The right-click menu's entries (the window opens it where clicked).
    void FillContextMenu(QMenu& menu);
    void SetPanels(MainWindowPanels* panels);

signals:
    // Exit was chosen: the program ends.
    void ExitRequested();
    // Something the user must learn happened while the window waits in the
    // notification area (a recording stopped by a full disk): a desktop
    // notice says it.
    void NoticeWhileHidden(const QString& summary, const QString& body);

protected:
    void OnInitDialog() override;
    void OnWindowMoved() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void PlaceControls();
    void LoadArt();
    void StyleLabels();
    void ColorCaptions(int scheme);
    void MakeAccessible();
    void OnVolumeChanged();
    void ShowVolume(std::int32_t volume);
    void PlaceWindow();
    void ConnectControls();
    bool OpenRadio();
    void StartTimers();
    void SelectCurrentPreset();
    void RefillPresets();
    void NewPreset();
    void RemovePreset();
    void StepPreset(bool forward);
    void OnTuningMoved(int position);
    void OnTuningCommitted(int position);
    void OnVolumeMoved(int position, bool committed);
    void ShowDialFrequency(int kHz, Band band);
    void ShowBand(int band);
    void StartInstantRecording();
    void StopInstantRecording();
    void ShowInstantRecording();
    void TellRecordingStopped(const std::string& path);
    // A message box while the window is shown, a desktop notice while it
    // waits in the notification area.
    void TellUser(const char* summary, const std::string& text);
    void TellTimeShiftStopped();
    // The sleep timer's hooks.
    bool KeepsAwake() const;
    void ApplySleepFade(double level);
    void OnSleepEnd();
    // The composed status texts with the sleep timer's note.
    void ShowStatusTexts();
    void OnRecordingLights(bool recording);
    void OnDeviceRemoved();
    void OnDeviceArrived();
    void UpdateSleepDelay();
    bool RadioOpen() const;
    bool EventRunning() const;
    StatusFacts GatherStatusFacts();
    void ShowMessage(const char* text);
    void AnnounceRecovered(const std::string& path, double seconds);
    void AnnounceSettingsReset();
    void NoteMissedEvent(std::int32_t id);
    void TellMissedEvents();

    MainDlgServices services_;
    CRadioController& controller_;
    CScheduler& scheduler_;
    CUiState& uiState_;
    Prompter& prompter_;
    const Clock& clock_;
    std::unique_ptr<PresetQuestions> ownPresetQuestions_;
    PresetQuestions* presetQuestions_;
    MainWindowPanels noPanels_;
    MainWindowPanels* panels_;
    CControllerScheduleHost scheduleHost_;
    CKorvoCore core_;
    QtUiDispatcher graphEvents_;

    // Controls, by their numbers.
    CSkinLabel frequency_;       // 1040
    CSkinLabel bandName_;        // 1078
    CSkinLabel muteIndicator_;   // 1050
    CSkinLabel recIndicator_;    // 1052
    CSkinLabel status_;          // 1046
    CSkinBitmap scale_;          // 1083
    CSkinSlider tuning_;         // 1045
    CSkinSlider volume_;         // 1043
    QComboBox presets_;          // 1044
    CBmpButton bandButton_;      // 1009
    CBmpButton seekButton_;      // 1008
    CBmpButton recordButton_;    // 1037
    CBmpButton scheduleButton_;  // 1041
    CBmpButton eqButton_;        // 1042
    CBmpButton timeShiftButton_; // 1036
    CBmpButton muteButton_;      // 1049
    CBmpButton speakerButton_;   // 1048
    CBmpButton minimiseButton_;  // 1047
    CBmpButton closeButton_;     // 1051
    std::array<CSkinLabel, 7> captions_;

    CTrayIcon trayIcon_;
    CStatusText statusText_;
    StatusTexts composedTexts_; // the last composed, before the sleep timer's note
    std::string statusLine_;
    CSleepTimerControl sleep_;
    std::optional<std::int32_t> sleepFadeFrom_; // the listening volume the fade started from

    bool initialised_ = false;
    bool scheduleDrawerIsCurrent_ = true;
    bool hiddenInTray_ = false;
    bool recordingStarting_ = false;
    bool eventStarting_ = false;
    // Missed events told together once the tick that found them is over.
    std::vector<std::string> missedEvents_;
    // "Save What I Heard": made with the window, so it hears every tune.
    std::unique_ptr<CBufferSaveCommands> bufferSaves_;

    // Last, so they detach before anything Update touches goes.
    CAttachment controllerAttachment_;
    CAttachment schedulerAttachment_;
};

} // namespace korvo
