#pragma once

#include "notify/Subject.h"
#include "platform/ResultCodes.h"
#include "schedule/EventChain.h"
#include "schedule/RecordedList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo {

class Clock;
struct CodecFormat;
class CUiState;
class IScheduleHost;

// The schedule: events sorted by start, so that the first is the next to run
// (or the one running); their persistence in Schedule.ini; and their
// execution by the once-a-minute Tick. Announces "SchedulerEvent" 3001-3005
// with the id of the event concerned (0 for 3003 and 3004). Owns the
// recorded list. UI thread only. The store and the host must outlive it.
class CScheduler : public CSubject {
public:
    static constexpr const char* kKey = "SchedEvent";
    // Events whose whole time passed unseen, kept for a week to be shown.
    static constexpr const char* kMissedKey = "MissedEvent";
    static constexpr std::int64_t kMissedKeptSeconds = 7 * 86400;
    static constexpr std::int64_t kNothingScheduled = 2147483647;

    CScheduler(IScheduleHost& host, const Clock& clock);
    // Saves the schedule when a store is set, then drops the events.
    ~CScheduler() override;

    // Takes a new event and places it. An event that is already in progress
    // is started at once when the radio is connected, nothing else runs and
    // it is the first event; otherwise Tick starts it. A non-repeating event
    // that is over is refused (false) and destroyed; a repeating one moves
    // to its next repeat.
    bool AddEvent(std::unique_ptr<CSchedEvent> event);
    // Places an unlinked event; a repeating event whose start has passed
    // moves to its next repeat, a non-repeating one is refused and destroyed.
    bool Reinsert(std::unique_ptr<CSchedEvent> event);
    // Moves a repeating event to the repeat after start plus one minute. The
    // running event is stopped instead, which moves it past the present.
    void RescheduleToNextRepeat(CSchedEvent* event);
    // Unlinks and destroys an event; the running event is stopped first.
    void DeleteEvent(CSchedEvent* event);
    // Re-sorts an event the drawer changed in place. The running event is
    // stopped when its start now lies in the future and otherwise stays
    // where it is, running.
    void EventChanged(CSchedEvent* event);
    // The first event of the schedule, other than `event`, that it overlaps.
    CSchedEvent* FindOverlap(const CSchedEvent& event) const;
    CSchedEvent* GetFirstEvent() const { return events_.First(); }
    CSchedEvent* GetNextEvent(const CSchedEvent* event) const { return CEventChain::Next(event); }
    CSchedEvent* FindEvent(std::int32_t id) const { return events_.Find(id); }
    std::size_t GetEventCount() const { return events_.Size(); }
    // Start of the first event minus now; kNothingScheduled when empty.
    std::int64_t SecondsUntilNext() const;

    // Reads the SchedEvent lines of the store through AddEvent, then loads
    // the recorded list from the same store. Always true.
    bool LoadSchedule(CUiState* store);
    // Rewrites the SchedEvent and RecordedEvent lines and saves the store;
    // the save's result. S_OK (nothing done) before LoadSchedule.
    HResult SaveSchedule();

    // Called about one second after every full minute (and at once after a
    // wake-up): reports the events whose whole time has passed unseen as
    // missed (3006, then 3003), starts the first event when it is due within
    // 5 seconds, counts the minutes of the running one and stops it once its
    // scheduled end (start plus duration, on the wall clock) has come. An
    // event started late records until that end.
    void Tick();
    // Starts the first event with `elapsed` minutes already past.
    void StartCurrent(int elapsed);
    // Stops the running event: ends recording, files the recording, moves
    // or destroys the event, restores the radio and starts what is due.
    void StopCurrent();
    // Ends the running event as an interruption (a quit signal, the computer
    // going to sleep), as a crash would: the recording ends and is filed,
    // the radio is restored, but the event stays in the schedule, so that
    // the next start or tick within its time goes on with it (into a file of
    // its own). 3004 and 3003 follow; nothing else starts.
    void InterruptCurrent();
    // Called when the engine ended a recording by itself (its writer failed:
    // a full disk): when it was the running event's, the event ends cut
    // short and the part recorded is filed, and true says so.
    bool EndAfterRecordingFailed();

    bool IsRunning() const { return running_; }
    // The running event's recording began (and has not been ended by it).
    bool IsRecordingEvent() const { return running_ && recordingStarted_; }
    // How late the running event started: the seconds from its start to the
    // moment it began (0 when it began on time or ahead); what it missed.
    std::int64_t GetMissedSeconds() const { return running_ ? missedSeconds_ : 0; }
    // The events whose whole time passed unseen, oldest first, kept a week.
    const std::vector<std::unique_ptr<CSchedEvent>>& GetMissedEvents() const { return missed_; }
    const CSchedEvent* FindMissed(std::int32_t id) const;
    CSchedEvent* GetRunningEvent() const { return running_ ? events_.First() : nullptr; }
    int GetElapsedMinutes() const { return elapsed_; }
    // Why the last event that failed to start (3005) did not start, in words
    // for the user: the file that could not be created and why, or which
    // output could not be started. Empty after a good start.
    const std::string& GetStartFailure() const { return startFailure_; }
    CRecordedList& GetRecordedList() { return recorded_; }
    // The record the scheduler added last, if it is still in the list.
    CSchedEvent* GetLastRecorded() const { return recorded_.FindRecord(lastRecorded_); }
    // The controller's answer to the last event's recording or broadcast
    // start (S_OK before any): why a start failed, for the user.
    HResult GetLastStartResult() const { return lastStartResult_; }

private:
    // Takes the event that just ran out of its place: destroyed when it does
    // not repeat, else moved to its next repeat.
    void FinishRun(CSchedEvent* event);
    // Ends the run: ends recording or broadcast and files the recording.
    void EndRun(CSchedEvent& event, bool cutShort);
    // Keeps a copy of an event whose time passed unseen and announces it.
    void NoteMissed(const CSchedEvent& event);
    void LoadMissed();
    CSchedEvent* Insert(std::unique_ptr<CSchedEvent> event);
    void TickOnce();
    HResult StartOutput(CSchedEvent& event, const CodecFormat* format);
    void NotifyEvent(std::uint16_t code, const CSchedEvent* event);

    IScheduleHost& host_;
    const Clock& clock_;
    CUiState* store_ = nullptr;
    CEventChain events_;
    CRecordedList recorded_;
    bool running_ = false;
    int elapsed_ = -1;
    std::int32_t lastRecorded_ = 0;
    HResult lastStartResult_ = S_OK;
    bool ticking_ = false;
    bool tickAgain_ = false;
    std::string startFailure_;
    bool recordingStarted_ = false; // the running event's recording began
    std::int64_t missedSeconds_ = 0;
    std::vector<std::unique_ptr<CSchedEvent>> missed_;
};

} // namespace korvo
