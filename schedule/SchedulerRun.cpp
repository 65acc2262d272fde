#include "notify/Notification.h"
#include "platform/Clock.h"
#include "platform/NewFileCheck.h"
#include "platform/PathStatus.h"
#include "schedule/InstantRecording.h"
#include "schedule/ScheduleHost.h"
#include "schedule/Scheduler.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace korvo {

namespace {

// An event due within this many seconds starts at the tick before it.
constexpr std::int64_t kStartAhead = 5;
constexpr int kLocationChosenFile = 3;

// A file that got no byte (its writer failed at once: a full disk) holds
// nothing to list and goes.
bool RecordingWasWritten(const CSchedEvent& ev)
{
    const PathStatus status = GetFileStatus(ev.recordingPath);
    if (status != kPathWritable && status != kPathReadOnly)
        return false;
    std::error_code ec;
    if (std::filesystem::file_size(ev.recordingPath, ec) > 0 || ec)
        return true;
    std::filesystem::remove(ev.recordingPath, ec);
    return false;
}

} // namespace

void CScheduler::NotifyEvent(std::uint16_t code, const CSchedEvent* event)
{
    Notify(new CSchedulerNotification(code, event ? event->GetId() : 0));
}

void CScheduler::Tick()
{
    // StopCurrent ends with a tick of its own; when that happens inside a
    // tick it runs as one more round of this loop instead of nesting, so a
    // long row of events missed while the computer slept does not deepen
    // the stack.
    if (ticking_) {
        tickAgain_ = true;
        return;
    }
    ticking_ = true;
    do {
        tickAgain_ = false;
        TickOnce();
    } while (tickAgain_);
    ticking_ = false;
}

void CScheduler::TickOnce()
{
    const std::int64_t now = clock_.now();
    if (running_) {
        // The wall clock, not a count of ticks: ticks missed while the
        // computer slept, or a start within a minute, must not move the end.
        const CSchedEvent& ev = *events_.First();
        elapsed_ = static_cast<int>(std::clamp<std::int64_t>((now - ev.start) / 60, 0, INT_MAX));
        if (now >= ScheduledEnd(ev))
            StopCurrent();
        return;
    }
    // Whole times that passed unseen (asleep) are missed, not started.
    while (CSchedEvent* first = events_.First()) {
        if (now < ScheduledEnd(*first))
            break;
        NoteMissed(*first);
        FinishRun(first);
        NotifyEvent(NotifyCode::EventEnded, nullptr);
    }
    const std::int64_t s = SecondsUntilNext();
    if (s >= kStartAhead)
        return;
    const std::int64_t late = s >= 0 ? 0 : -s / 60;
    StartCurrent(late > INT_MAX ? INT_MAX : static_cast<int>(late));
}

void CScheduler::StartCurrent(int elapsed)
{
    CSchedEvent* ev = events_.First();
    if (!ev || running_)
        return;
    elapsed_ = elapsed;
    running_ = true;
    missedSeconds_ = std::max<std::int64_t>(0, clock_.now() - ev->start);
    recordingStarted_ = false;
    lastStartResult_ = S_OK;
    NotifyEvent(NotifyCode::EventStarting, ev);
    host_.SaveRadioState();

    if (elapsed_ >= ev->duration) { // its whole time passed unseen
        StopCurrent();
        return;
    }

    host_.SetBand(ev->band);
    host_.SetFrequency(ev->frequency);
    if (!host_.IsConnected())
        host_.Open();
    host_.Tune();

    // Scheduled recordings take the live audio.
    if (host_.GetRecordFromTimeShift())
        host_.SetRecordFromTimeShift(false);

    const CodecFormat* format = ev->format ? ev->format : host_.GetDefaultFormat();
    if (ev->record || ev->broadcast) {
        host_.SetAttribute("Author", "Korvo");
        host_.SetAttribute("Title", ev->name + " " + host_.FormatStationLabel(ev->frequency, ev->band));
        host_.SetAttribute("Description", ev->Describe(host_));
        SetStationAndDate(host_, *ev);
    }

    lastStartResult_ = StartOutput(*ev, format);
    if (Failed(lastStartResult_)) {
        NotifyEvent(NotifyCode::EventFailed, ev);
        StopCurrent();
        return;
    }
    host_.SetMute(ev->mute);
    NotifyEvent(NotifyCode::EventStarted, ev);
}

// Starts the recording (with its broadcast) or the broadcast alone. A file
// that cannot be created is not attempted; the reason a start failed is kept
// for GetStartFailure.
HResult CScheduler::StartOutput(CSchedEvent& ev, const CodecFormat* format)
{
    startFailure_.clear();
    if (ev.record) {
        // A file of that name is a part recorded earlier (the program died
        // during the event and was started again while it is still due, or a
        // chosen file recorded by an earlier repeat): it is kept, and this
        // part goes to a name of its own.
        if (ev.GetRecordingPath(host_).empty()) {
            startFailure_ = ev.recordingProblem;
            return E_FAIL;
        }
        const std::string path = UnusedRecordingPath(ev.recordingPath);
        ev.recordingPath = path;
        startFailure_ = WhyFileCannotBeCreated(path);
        if (startFailure_.empty())
            startFailure_ = WhyNoRoomToRecord(path);
        if (!startFailure_.empty())
            return E_FAIL;
        const HResult result = host_.StartRecording(path, format, ev.broadcast);
        recordingStarted_ = Succeeded(result);
        if (Failed(result)) {
            startFailure_ = WhyFileCannotBeCreated(path);
            if (startFailure_.empty())
                startFailure_ = "Unable to start recording into " + path + ".";
        }
        return result;
    }
    if (!ev.broadcast)
        return S_OK;
    const HResult result = host_.StartBroadcast(format);
    if (Failed(result))
        startFailure_ = "Unable to start the broadcast.";
    return result;
}

void CScheduler::EndRun(CSchedEvent& ev, bool cutShort)
{
    running_ = false;
    if (ev.record || ev.broadcast)
        host_.EndRecording(cutShort);
    // Only a recording that started and left a file is filed: one that never
    // started (or whose time had passed unseen) has nothing to list, and a
    // file at its path may be an older one.
    if (ev.record && recordingStarted_ && RecordingWasWritten(ev)) {
        auto copy = std::make_unique<CSchedEvent>(ev);
        if (cutShort)
            copy->duration = std::clamp(elapsed_, 0, copy->duration);
        copy->locationIndex = kLocationChosenFile; // the record names its file itself
        copy->location = ev.recordingPath;
        lastRecorded_ = recorded_.Add(std::move(copy))->GetId();
    }
    elapsed_ = -1;
    recordingStarted_ = false;
    missedSeconds_ = 0;
}

void CScheduler::InterruptCurrent()
{
    if (!running_)
        return;
    CSchedEvent* ev = events_.First();
    if (clock_.now() >= ScheduledEnd(*ev)) { // nothing left to go on with
        StopCurrent();
        return;
    }
    elapsed_ = static_cast<int>(std::clamp<std::int64_t>((clock_.now() - ev->start) / 60, 0, INT_MAX));
    EndRun(*ev, true);
    host_.RestoreRadioState();
    NotifyEvent(NotifyCode::EventCutShort, nullptr);
    NotifyEvent(NotifyCode::EventEnded, nullptr);
}

bool CScheduler::EndAfterRecordingFailed()
{
    // Only a recording that began: a start that fails announces its stop
    // before recordingStarted_ is set, and EndRun clears running_ first.
    if (!running_ || !recordingStarted_ || !events_.First()->record)
        return false;
    StopCurrent();
    return true;
}

void CScheduler::NoteMissed(const CSchedEvent& event)
{
    constexpr std::size_t kKept = 16;
    const std::int64_t now = clock_.now();
    std::erase_if(missed_, [now](const auto& m) { return ScheduledEnd(*m) < now - kMissedKeptSeconds; });
    if (missed_.size() >= kKept)
        missed_.erase(missed_.begin());
    missed_.push_back(std::make_unique<CSchedEvent>(event));
    Notify(new CSchedulerNotification(NotifyCode::EventMissed, missed_.back()->GetId()));
}

void CScheduler::StopCurrent()
{
    if (!running_)
        return;
    CSchedEvent* ev = events_.First();
    // Before the scheduled end (a cancel, a failed start, a removed receiver).
    const bool cutShort = clock_.now() < ScheduledEnd(*ev) && elapsed_ < ev->duration;
    if (!cutShort)
        elapsed_ = ev->duration;
    EndRun(*ev, cutShort);

    FinishRun(ev);
    ev = nullptr;

    host_.RestoreRadioState();
    if (cutShort)
        NotifyEvent(NotifyCode::EventCutShort, nullptr);
    NotifyEvent(NotifyCode::EventEnded, nullptr);
    Tick();
}

void CScheduler::FinishRun(CSchedEvent* event)
{
    // An event whose start an edit moved into the future waits for it. One
    // that has had its run (or its failed attempt), possibly started a few
    // seconds ahead of its start, must not go back to that start: it would
    // start again at once. A one-off event is then done; a repeating one
    // moves to the repeat after this one.
    std::unique_ptr<CSchedEvent> owned = events_.Unlink(event);
    if (!owned)
        return;
    const std::int64_t now = clock_.now();
    if (owned->start < now + kStartAhead) {
        if (!owned->Repeats())
            return;
        owned->start = owned->NextOccurrence(std::max(now, owned->start));
    }
    Insert(std::move(owned));
}

} // namespace korvo
