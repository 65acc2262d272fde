// The main window keeping step: status texts, control states, the dial, the
// reactions to notifications, the receiver's lights and instant recording.
#include "app/RadioController.h"
#include "notify/Notification.h"
#include "platform/Clock.h"
#include "platform/FreeSpace.h"
#include "platform/XdgFolders.h"
#include "schedule/SchedEvent.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "ui/main/BufferSaveCommands.h"
#include "ui/main/EventFailureText.h"
#include "ui/main/MainDlg.h"
#include "ui/main/MainMessages.h"
#include "ui/main/TuningScale.h"
#include "ui/main/VolumeScale.h"
#include "ui/panels/SelectorCombos.h"

namespace korvo {
namespace {

// Levels for SetLightLevel: OnRecordingLights turns the light off while recording and back to full
// afterwards.
constexpr unsigned char kLightFull = 127;
constexpr unsigned char kLightOff = 0;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// A notification that carries no value yields 0, so Update can call this before it looks at the
// code.
std::int32_t ValueOf(CNotification* notification)
{
    const auto* valued = dynamic_cast<CValueNotification*>(notification);
    return valued ? valued->value : 0;
}

} // namespace

// --- Status ------------------------------------------------------------------------

StatusFacts CMainDlg::GatherStatusFacts()
{
    StatusFacts facts;
    facts.now = clock_.now();
    facts.recordingStarting = recordingStarting_;
    facts.eventStarting = eventStarting_;
    if (const CSchedEvent* first = scheduler_.GetFirstEvent()) {
        facts.startingEventName = first->name;
        facts.nextEvent = NamedStart{first->name, first->start};
    }
    if (const CSchedEvent* running = scheduler_.GetRunningEvent()) {
        facts.eventRunning = true;
        facts.runningEventName = running->name;
        facts.elapsedMinutes = scheduler_.GetElapsedMinutes();
        facts.eventDuration = running->duration;
    }
    facts.playingOtherFile = controller_.IsPlayingOtherFile();
    if (const CSchedEvent* last = scheduler_.GetLastRecorded())
        facts.lastRecordedName = last->name;
    facts.drawerPlaying = panels_->PlayingRecord();
    facts.instantRecording = core_.IsInstantRecording();
    facts.instantStart = facts.now - core_.InstantRecording().ElapsedSeconds();
    facts.playbackOpen = controller_.IsPlaybackOpen();
    facts.radioOpen = RadioOpen();
    const int preset = controller_.GetCurrentPreset();
    if (preset >= 0)
        facts.presetName = controller_.GetPresetName(preset);
    FormatFrequency(controller_.GetFrequency(), controller_.GetBand(), facts.number, facts.bandName);
    if (const auto relay = controller_.IcecastRelayStatus(); relay.state != CIcecastRelay::State::Off)
        facts.relay = DescribeRelayStatus(relay);
    return facts;
}

void CMainDlg::RefreshStatus()
{
    composedTexts_ = statusText_.Compose(GatherStatusFacts());
    // A save from the time-shift buffer shows its progress, then its outcome.
    if (std::string saving = bufferSaves_->StatusLine(clock_.now()); !saving.empty())
        composedTexts_.statusLine = std::move(saving);
    ShowStatusTexts();

    const bool muted = controller_.IsMuted();
    muteIndicator_.setText(muted ? QStringLiteral("Mute") : QString());
    if (muteButton_.IsLatched() != (muted ? 1 : 0)) {
        muteButton_.SetLatched(muted ? 1 : 0);
        update();
    }
}

// The sleep timer's note follows what the status line and the title say.
void CMainDlg::ShowStatusTexts()
{
    StatusTexts texts = composedTexts_;
    if (const std::string note = sleep_.Note(); !note.empty()) {
        texts.statusLine += (texts.statusLine.empty() ? "" : " - ") + note;
        texts.title += (texts.title.empty() ? "" : " - ") + note;
        texts.trayTip += (texts.trayTip.empty() ? "" : "\n") + note;
    }
    statusLine_ = texts.statusLine;
    status_.SetLiveText(Text(texts.statusLine));
    setWindowTitle(Text(texts.title));
    trayIcon_.SetTooltip(texts.trayTip);
}

void CMainDlg::UpdateControlStates()
{
    if (!RadioOpen()) {
        // The radio went (sleep, removal): an instant recording that ran is
        // filed with what it got rather than forgotten.
        if (core_.InstantRecording().IsRecording())
            StopInstantRecording();
        ShowInstantRecording();
        for (QWidget* control :
             std::initializer_list<QWidget*>{&tuning_, &presets_, &bandButton_, &recordButton_, &seekButton_})
            control->setEnabled(false);
    } else {
        const bool tunable = !EventRunning() && !core_.IsInstantRecording();
        for (QWidget* control :
             std::initializer_list<QWidget*>{&tuning_, &presets_, &bandButton_, &seekButton_})
            control->setEnabled(tunable);
        recordButton_.setEnabled(!EventRunning());
    }
    panels_->UpdateTimeShiftEnabled();
    panels_->UpdateRecordedPlayEnabled();
}

void CMainDlg::UpdateTuningDisplay()
{
    const CTuningScale scale(controller_.GetPreferences()->GetFMFreqPref());
    const Band band = controller_.GetBand();
    const int kHz = controller_.GetFrequency();
    // The range is set before the value: a Qt slider clamps its value to the current range, so the
    // old band's limits could cut off the new position.
    tuning_.setRange(0, scale.MaximumFor(band));
    tuning_.setValue(scale.PositionOf(band, kHz));
    tuning_.repaint();
    ShowDialFrequency(kHz, band);
    RefreshStatus();
}

void CMainDlg::ShowDialFrequency(int kHz, Band band)
{
    std::string number, bandName;
    FormatFrequency(kHz, band, number, bandName);
    frequency_.setText(Text(number).trimmed());
    bandName_.setText(Text(bandName));
    tuning_.NotifyValueTextChanged();
}

void CMainDlg::ShowBand(int band)
{
    // The button is latched for FM and released for AM, and the scale picture follows in the size
    // of the current look. Any other band value changes nothing.
    const bool large = IsLargeGui();
    if (band == kBandFM) {
        bandButton_.SetLatched(1);
        scale_.SetBitmap(ForLook(large, Art::FmScale, Art::FmScaleLarge));
    } else if (band == kBandAM) {
        bandButton_.SetLatched(0);
        scale_.SetBitmap(ForLook(large, Art::AmScale, Art::AmScaleLarge));
    }
}

void CMainDlg::OnVolumeChanged()
{
    std::int32_t volume = 0;
    if (Succeeded(controller_.GetVolume(volume)))
        ShowVolume(volume);
}

// The knob moves to a volume set elsewhere (a key, the desktop's player
// controls); a knob that already stands for it, or that the user holds,
// stays where it is.
void CMainDlg::ShowVolume(std::int32_t volume)
{
    if (!volume_.IsMoving() && VolumeScale::VolumeAt(volume_.value()) != volume)
        volume_.setValue(VolumeScale::PositionOf(volume));
}

// --- Notifications -------------------------------------------------------------------

void CMainDlg::Update(CNotification* notification)
{
    const std::int32_t value = ValueOf(notification);
    switch (notification->code) {
    case NotifyCode::FrequencyChanged:
        // A needle the user holds stays in the hand (a seek may end meanwhile).
        if (!tuning_.IsMoving())
            UpdateTuningDisplay();
        presets_.setCurrentIndex(FindPresetIndex(
            FindPreset(*controller_.GetPreferences(), controller_.GetFrequency(), controller_.GetBand()),
            presets_));
        break;
    case NotifyCode::BandChanged:
        ShowBand(value);
        UpdateTuningDisplay();
        break;
    case NotifyCode::DeviceRemoved:
        OnDeviceRemoved();
        break;
    case NotifyCode::DeviceArrived:
        OnDeviceArrived();
        break;
    case NotifyCode::VolumeChanged:
        // Whoever sets the volume during the fade is awake: the timer stops
        // and the new volume stays.
        if (std::exchange(sleepFadeFrom_, std::nullopt))
            sleep_.Cancel();
        ShowVolume(value);
        break;
    case NotifyCode::PresetTuned:
        SelectCurrentPreset();
        break;
    case NotifyCode::RecordingStarting:
        recordingStarting_ = true;
        RefreshStatus();
        break;
    case NotifyCode::RecordingStarted:
        OnRecordingLights(true);
        break;
    case NotifyCode::RecordingReserved:
    case NotifyCode::RecordingStopped:
        OnRecordingLights(false);
        if (core_.InstantRecordingEndedByEngine()) {
            const std::string path = core_.InstantRecording().Path();
            StopInstantRecording(); // the engine ended it (a full disk)
            UpdateControlStates();
            TellRecordingStopped(path);
        } else if (const CSchedEvent* running = scheduler_.GetRunningEvent();
                   running && !controller_.IsRecording()) {
            // The scheduled event's recording: the event ends with the part
            // recorded filed.
            const std::string path = running->recordingPath;
            if (scheduler_.EndAfterRecordingFailed())
                TellRecordingStopped(path);
        }
        break;
    case NotifyCode::TimeShiftStopped:
        panels_->UpdateTimeShiftEnabled();
        TellTimeShiftStopped();
        return;
    case NotifyCode::EventStarting:
        eventStarting_ = true;
        ShowFromTray();
        RefreshStatus();
        UpdateControlStates();
        break;
    case NotifyCode::EventMissed:
        NoteMissedEvent(value);
        return;
    case NotifyCode::EventFailed:
        ShowMessage(EventFailureText(scheduler_.GetLastStartResult(), scheduler_.GetStartFailure()).c_str());
        [[fallthrough]];
    case NotifyCode::EventStarted:
    case NotifyCode::EventEnded:
    case NotifyCode::EventCutShort:
        eventStarting_ = false;
        RefreshStatus();
        UpdateControlStates();
        break;
    default:
        return;
    }
    UpdateSleepDelay();
}

void CMainDlg::OnRecordingLights(bool recording)
{
    controller_.SetRecordLight(recording);
    recIndicator_.setText(recording ? QStringLiteral("REC") : QString());
    controller_.SetLightLevel(recording ? kLightOff : kLightFull);
    // Cleared before the refresh so the status text no longer speaks of a recording about to
    // start.
    recordingStarting_ = false;
    RefreshStatus();
    update();
}

// --- The receiver comes and goes ---------------------------------------------------

void CMainDlg::OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data)
{
    controller_.OnDeviceChange(event, data);
}

void CMainDlg::OnDeviceRemoved()
{
    core_.ReceiverRemoved();
    recordingStarting_ = false;
    ShowMessage(MainMessages::kDisconnected);
    statusLine_ = MainMessages::kDisconnectedStatus;
    status_.SetLiveText(QString::fromLatin1(MainMessages::kDisconnectedStatus));
    UpdateControlStates();
}

void CMainDlg::OnDeviceArrived()
{
    if (!hiddenInTray_) {
        if (!OpenRadio())
            return;
        SelectCurrentPreset();
    } else {
        // The radio stays closed in the tray, but scheduled events must
        // start again: the removal stopped their timer.
        core_.Timers().ArmSchedule(false);
    }
    StartTimers();
    UpdateControlStates();
}

// While a file is written, the machine waits for it before it sleeps.
void CMainDlg::UpdateSleepDelay()
{
    core_.UpdateSleepDelay();
}

// --- Instant recording -----------------------------------------------------------------

void CMainDlg::OnInstantRecord()
{
    if (core_.IsInstantRecording())
        StopInstantRecording();
    else
        StartInstantRecording();
    UpdateControlStates();
    UpdateSleepDelay();
}

void CMainDlg::StartInstantRecording()
{
    recordButton_.SetLatched(1); // pressed at once: starting takes a moment
    const InstantStartResult started = core_.StartInstantRecording();
    ShowInstantRecording();
    // A cancelled file picker starts nothing and needs no message.
    if (started.outcome == InstantStart::Failed)
        ShowMessage(started.problem.empty() ? kInstantRecordingFailedText : started.problem.c_str());
}

// Ends the recording and files it in the recorded list with its length.
void CMainDlg::StopInstantRecording()
{
    core_.StopInstantRecording();
    ShowInstantRecording();
}

// The record button is latched while the core records.
void CMainDlg::ShowInstantRecording()
{
    recordButton_.SetLatched(core_.IsInstantRecording() ? 1 : 0);
}

// Why the recording ended: a message box while the window is shown, a
// desktop notice while it waits in the notification area.
void CMainDlg::TellRecordingStopped(const std::string& path)
{
    const CSchedEvent* scheduled = scheduler_.GetLastRecorded();
    const bool kept = core_.LastRecordingPath() == path || (scheduled && scheduled->location == path);
    const std::optional<std::uint64_t> free = FreeBytesFor(path);
    const std::string text = RecordingStoppedText(path, kept, free && *free < kMinimumRecordingRoom);
    TellUser(kRecordingStoppedSummary, text);
}

void CMainDlg::TellTimeShiftStopped()
{
    TellUser(kTimeShiftStoppedSummary,
             TimeShiftStoppedText(GetCacheFolder() + "/korvo", controller_.TimeShiftDiskFull(),
                                  controller_.TimeShiftFailure()));
}

// A wake-up after a long sleep may find several events missed in one tick:
// they are told in one message once the tick is over.
void CMainDlg::NoteMissedEvent(std::int32_t id)
{
    const CSchedEvent* missed = scheduler_.FindMissed(id);
    if (!missed)
        return;
    if (missedEvents_.empty())
        QMetaObject::invokeMethod(this, &CMainDlg::TellMissedEvents, Qt::QueuedConnection);
    missedEvents_.push_back(missed->Describe(scheduleHost_));
}

void CMainDlg::TellMissedEvents()
{
    const std::vector<std::string> missed = std::exchange(missedEvents_, {});
    if (!missed.empty())
        TellUser(kEventMissedSummary, MissedEventsText(missed));
}

void CMainDlg::TellUser(const char* summary, const std::string& text)
{
    if (IsHiddenInTray())
        emit NoticeWhileHidden(QString::fromLatin1(summary), QString::fromStdString(text));
    else
        ShowMessage(text.c_str());
}

} // namespace korvo
