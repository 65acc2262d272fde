#pragma once

#include "core/CoreTimers.h"
#include "core/RadioOpening.h"
#include "device/RadioDevice.h"
#include "schedule/InstantRecording.h"
#include "schedule/RecordingRecovery.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

class CRadioController;
class CScheduler;
class CSchedEvent;
class CUiState;
class Clock;
class IScheduleHost;
class PowerMonitor;

// What the core is built on. Everything must outlive it.
struct KorvoCoreServices {
    CRadioController& controller;
    CScheduler& scheduler;
    const Clock& clock;
    // Starts and ends the instant recording (the window's asks where to
    // record when "Browse..." is the place).
    IScheduleHost& recordingHost;
    // Repairs and files the recording the last run left unfinished; none:
    // nothing is recovered.
    IScheduleHost* recoveryHost = nullptr;
    // The machine's sleep; none: sleep is never held off.
    PowerMonitor* power = nullptr;
};

// The application below every front end: what the window and korvoctl do
// alike, each in one place. It opens the radio with its stored state,
// recovers the interrupted recording before it loads the schedule, runs the
// status and schedule timers, records at once, goes to sleep and wakes up,
// and finishes everything at exit. Its operations say what the user wants
// ("tune to", "back to live", "this volume"); the controller announces what
// the receiver and the engine then did, once. UI thread only.
class CKorvoCore {
public:
    explicit CKorvoCore(KorvoCoreServices services);
    ~CKorvoCore();
    CKorvoCore(const CKorvoCore&) = delete;
    CKorvoCore& operator=(const CKorvoCore&) = delete;

    CRadioController& Controller() { return controller_; }
    CScheduler& Scheduler() { return scheduler_; }

    // --- Start-up ------------------------------------------------------
    // The OpenEx sequence (see OpenRadio); the window keeps a radio whose
    // audio failed open and tuned.
    RadioOpenResult OpenEx(bool allowNoAudio = true);
    // Repairs and files the recording the last run left unfinished, then
    // loads the schedule (in that order: an event still due would start and
    // take the recording's place). The recovered recording is listed in
    // Schedule.ini before this returns.
    std::optional<RecoveredRecording> RecoverAndLoadSchedule(CUiState* store);

    // --- Timers --------------------------------------------------------
    // The schedule timer runs while the radio is open; the status timer
    // while `withStatus` (the window is shown).
    void StartTimers(bool withStatus);
    void StopTimers() { timers_.StopAll(); }
    CCoreTimers& Timers() { return timers_; }
    const CCoreTimers& Timers() const { return timers_; }
    // What each timer does below the front end: a status request while the
    // radio is open; the scheduler's tick (the timer re-armed first).
    void OnStatusTimer();
    void OnScheduleTimer();

    // --- What the user wants -------------------------------------------
    // Tunes the current band to `kHz` and returns the time shift to live.
    void TuneTo(int kHz);
    // FM to AM and back, at the band's last frequency.
    void SwitchBand();
    void Seek(bool up);
    void TunePreset(int slot);
    // The time shift plays live again (a new station is heard at once).
    void ReturnToLive();
    // Sets the listening volume (hundredths of a decibel): heard, kept for
    // the next start and announced once; the volume that plays already is
    // not set again.
    HResult ApplyVolume(std::int32_t volume);

    // --- Instant recording ---------------------------------------------
    InstantStartResult StartInstantRecording(const InstantRecordingRequest& request = {});
    // Ends it and files it in the recorded list. The record filed, or null.
    const CSchedEvent* StopInstantRecording();
    // From the start's first step until the recording is filed.
    bool IsInstantRecording() const { return instantStarting_ || instant_.IsRecording(); }
    // The engine ended the instant recording itself (a full disk): the
    // recording is still to be filed.
    bool InstantRecordingEndedByEngine() const;
    const CInstantRecording& InstantRecording() const { return instant_; }
    // The file of the instant recording filed last; empty before one.
    const std::string& LastRecordingPath() const { return lastRecordingPath_; }

    // --- Sleep, wake and exit --------------------------------------------
    // Before the machine sleeps: timers stopped, settings written, radio and
    // audio closed (files finished), the running event ended, an instant
    // recording filed.
    void Suspend();
    // After it woke up: the radio opened again when `openRadio` (the window
    // is shown), the timers restarted and the schedule caught up at once:
    // what began while asleep starts now, what passed whole is missed.
    void Resume(bool openRadio);
    // Holds sleep off while a file is being written.
    void UpdateSleepDelay();
    // The receiver was pulled out: radio and audio closed, the schedule
    // timer stopped (it starts again when the receiver is back) and a
    // running event cancelled.
    void ReceiverRemoved();
    // Ends what is being recorded so it is filed before the schedule is
    // saved; a running event is interrupted as a crash would interrupt it
    // (its part filed, the rest recorded at the next start within its time).
    void FinishRecordingsForExit();
    // Ends the running event, and any due event its end starts; with
    // `interrupt` as a crash would (its part filed, the rest recorded at the
    // next start within its time), else cancelled.
    void EndEventsForExit(bool interrupt);
    // Timers stopped, recordings finished and filed, schedule saved, radio
    // and audio closed (which writes the settings).
    void Exit();

    bool RadioOpen() const;

private:
    CRadioController& controller_;
    CScheduler& scheduler_;
    KorvoCoreServices services_;
    CCoreTimers timers_;
    CInstantRecording instant_;
    bool instantStarting_ = false;
    bool stoppingInstant_ = false;
    std::string lastRecordingPath_;
};

} // namespace korvo
