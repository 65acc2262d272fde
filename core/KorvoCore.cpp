/*
 * Carries out the front ends' operations by driving the controller, the scheduler, the two timers
 * and the instant recording in a set order. Requests to change the station go to the controller,
 * then return the time shift to live. Suspend and Exit stop the timers before they take anything
 * down, so that no tick starts an event midway, and Exit files the recordings before it saves the
 * schedule. Two flags mark an instant recording's start or stop in progress, for callers that ask
 * meanwhile.
 */
#include "core/KorvoCore.h"

#include "app/RadioController.h"
#include "core/PowerMonitor.h"
#include "schedule/Scheduler.h"

#include <limits>

namespace korvo {
namespace {

constexpr double kLivePercent = 100.0;
// A stop may start the next due event, which ends as well; never more than
// this many in a row.
constexpr int kMostEventsEndedAtExit = 8;

} // namespace

// instant_ is built from controller_ and scheduler_, so both must stay declared before it.
CKorvoCore::CKorvoCore(KorvoCoreServices services)
    : controller_(services.controller), scheduler_(services.scheduler), services_(services),
      timers_(services.clock), instant_(services.recordingHost, *controller_.GetPreferences(),
                                        scheduler_.GetRecordedList(), services.clock)
{
    timers_.SetStatusTick([this] { OnStatusTimer(); });
    timers_.SetScheduleTick([this] { OnScheduleTimer(); });
}

CKorvoCore::~CKorvoCore() = default;

bool CKorvoCore::RadioOpen() const
{
    return controller_.IsConnected();
}

// --- Start-up ----------------------------------------------------------------

RadioOpenResult CKorvoCore::OpenEx(bool allowNoAudio)
{
    return OpenRadio(controller_, allowNoAudio);
}

std::optional<RecoveredRecording> CKorvoCore::RecoverAndLoadSchedule(CUiState* store)
{
    const auto recovered = services_.recoveryHost ? RecoverInterruptedRecording(*controller_.GetPreferences(),
                                                                                scheduler_.GetRecordedList(),
                                                                                *services_.recoveryHost)
                                                  : std::nullopt;
    scheduler_.LoadSchedule(store);
    if (recovered)
        scheduler_.SaveSchedule(); // listed in Schedule.ini before anything else can fail
    return recovered;
}

// --- Timers ------------------------------------------------------------------

void CKorvoCore::StartTimers(bool withStatus)
{
    // Without a radio the schedule timer is not armed; the status timer may run anyway, since
    // OnStatusTimer checks for the radio itself.
    if (RadioOpen())
        timers_.ArmSchedule(false);
    if (withStatus)
        timers_.StartStatus();
}

void CKorvoCore::OnStatusTimer()
{
    if (RadioOpen())
        controller_.RequestStatus();
}

void CKorvoCore::OnScheduleTimer()
{
    timers_.ArmSchedule(true); // first, so a tick that stops the timer leaves no stale one
    scheduler_.Tick();
}

// --- What the user wants -----------------------------------------------------

void CKorvoCore::TuneTo(int kHz)
{
    controller_.TuneTo(controller_.GetBand(), kHz);
    ReturnToLive();
}

void CKorvoCore::SwitchBand()
{
    // Any band but FM switches to FM, and FM goes to kBandAM, so a radio on LW is on AM after two
    // switches.
    const Band other = IsFmBand(controller_.GetBand()) ? kBandAM : kBandFM;
    controller_.TuneTo(other, controller_.LastFrequencyOf(other));
    ReturnToLive();
}

void CKorvoCore::Seek(bool up)
{
    if (up)
        controller_.SeekUp();
    else
        controller_.SeekDown();
    ReturnToLive();
}

void CKorvoCore::TunePreset(int slot)
{
    controller_.TunePreset(slot);
    ReturnToLive();
}

void CKorvoCore::ReturnToLive()
{
    if (RadioOpen())
        controller_.SetPositionPercent(kLivePercent);
}

HResult CKorvoCore::ApplyVolume(std::int32_t volume)
{
    // A knob let go where its last move left it asks for nothing new; a
    // muted radio is unmuted by any volume asked for.
    std::int32_t now = std::numeric_limits<std::int32_t>::min(); // left so without a graph
    // A failed GetVolume also falls through to SetVolume, whose result the caller then gets.
    if (!controller_.IsMuted() && Succeeded(controller_.GetVolume(now)) && now == volume)
        return S_OK;
    return controller_.SetVolume(volume);
}

// --- Instant recording -------------------------------------------------------

InstantStartResult CKorvoCore::StartInstantRecording(const InstantRecordingRequest& request)
{
    // Makes IsInstantRecording true for whatever asks while Start runs, before instant_ itself
    // reports a recording.
    instantStarting_ = true;
    const InstantStartResult started = instant_.Start(request);
    instantStarting_ = false;
    UpdateSleepDelay();
    return started;
}

const CSchedEvent* CKorvoCore::StopInstantRecording()
{
    // While Stop runs, the controller may have ended recording before instant_ has; the flag keeps
    // InstantRecordingEndedByEngine from taking that for an end by the engine.
    stoppingInstant_ = true;
    // Read before Stop, as the fallback for a record with an empty location.
    const std::string path = instant_.Path();
    const CSchedEvent* record = instant_.Stop();
    stoppingInstant_ = false;
    if (record)
        lastRecordingPath_ = record->location.empty() ? path : record->location;
    UpdateSleepDelay();
    return record;
}

bool CKorvoCore::InstantRecordingEndedByEngine() const
{
    return instant_.IsRecording() && !stoppingInstant_ && !controller_.IsRecording();
}

// --- Sleep, wake and exit ------------------------------------------------------

void CKorvoCore::Suspend()
{
    timers_.StopAll();
    if (RadioOpen())
        controller_.Close();
    if (scheduler_.IsRunning())
        scheduler_.StopCurrent();
    // The radio went: the instant recording is filed with what it got.
    if (instant_.IsRecording())
        StopInstantRecording();
    // StopInstantRecording updates this too, but runs only for an instant recording; an event
    // stopped above needs it here.
    UpdateSleepDelay();
}

void CKorvoCore::Resume(bool openRadio)
{
    if (openRadio)
        controller_.Open();
    // Comes after Open, because the schedule timer is armed only if the radio did open.
    StartTimers(openRadio);
    scheduler_.Tick();
}

void CKorvoCore::UpdateSleepDelay()
{
    if (services_.power)
        services_.power->SetSleepDelayed(controller_.IsRecording() || scheduler_.IsRunning());
}

void CKorvoCore::ReceiverRemoved()
{
    if (RadioOpen())
        controller_.Close();
    timers_.StopSchedule();
    if (scheduler_.IsRunning())
        scheduler_.StopCurrent();
}

void CKorvoCore::FinishRecordingsForExit()
{
    if (instant_.IsRecording())
        StopInstantRecording();
    EndEventsForExit(true);
}

void CKorvoCore::EndEventsForExit(bool interrupt)
{
    if (interrupt)
        scheduler_.InterruptCurrent();
    // InterruptCurrent is not counted: up to eight StopCurrent calls may follow it, for events
    // that start as others end.
    for (int guard = 0; guard < kMostEventsEndedAtExit && scheduler_.IsRunning(); ++guard)
        scheduler_.StopCurrent();
}

void CKorvoCore::Exit()
{
    timers_.StopAll();
    FinishRecordingsForExit();
    // Needs the recordings filed first, or the saved schedule would lack them.
    scheduler_.SaveSchedule();
    controller_.Close();
}

} // namespace korvo
