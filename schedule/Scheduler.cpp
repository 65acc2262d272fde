/*
 * Holds the upcoming and running events in one start-sorted chain and finds each its place when it
 * is added, edited, skipped or loaded. For a new event the clock decides: ahead of now it is
 * filed, in progress it may start at once, and once over it goes to its next repeat or is dropped.
 * LoadSchedule supplies the store and fills the scheduled, missed and recorded lists; SaveSchedule
 * writes all three back and re-arms the wake-up, and the destructor calls it when there is a
 * store.
 */
#include "schedule/Scheduler.h"

#include "platform/Clock.h"
#include "schedule/NextDueStart.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ValueCollector.h"
#include "settings/UiState.h"
#include "wake/ScheduleWake.h"

#include <string>
#include <vector>

namespace korvo {

CScheduler::CScheduler(IScheduleHost& host, const Clock& clock) : host_(host), clock_(clock), recorded_(host)
{
}

CScheduler::~CScheduler()
{
    if (store_)
        SaveSchedule();
}

CSchedEvent* CScheduler::Insert(std::unique_ptr<CSchedEvent> event)
{
    // While an event runs it stays first, whatever else comes in.
    return events_.Insert(std::move(event), running_);
}

bool CScheduler::AddEvent(std::unique_ptr<CSchedEvent> event)
{
    if (!event)
        return false;
    const std::int64_t now = clock_.now();
    if (event->start > now) {
        Insert(std::move(event));
        return true;
    }
    const std::int64_t elapsed = (now - event->start) / 60;
    // An event 10 minutes in with a duration of 30 is joined late and passes on the 10 minutes;
    // with a duration of exactly 10 it counts as over.
    if (elapsed < event->duration) {
        CSchedEvent* added = Insert(std::move(event));
        if (host_.IsConnected() && !running_ && added == events_.First())
            StartCurrent(static_cast<int>(elapsed));
        return true;
    }
    if (!event->Repeats())
        return false;
    event->start = event->NextOccurrence(now);
    Insert(std::move(event));
    return true;
}

// Unlike AddEvent this starts nothing: a repeating event whose start has passed goes to its next
// repeat even if its time is not over yet.
bool CScheduler::Reinsert(std::unique_ptr<CSchedEvent> event)
{
    if (!event)
        return false;
    const std::int64_t now = clock_.now();
    if (event->start <= now) {
        if (!event->Repeats())
            return false;
        event->start = event->NextOccurrence(now);
    }
    Insert(std::move(event));
    return true;
}

void CScheduler::RescheduleToNextRepeat(CSchedEvent* event)
{
    if (!events_.Contains(event) || !event->Repeats())
        return;
    if (event == GetRunningEvent()) {
        StopCurrent();
        return;
    }
    std::unique_ptr<CSchedEvent> owned = events_.Unlink(event);
    // The reference is a minute past the event's own start, not the clock, so a start still days
    // ahead moves on by exactly one repeat.
    owned->start = owned->NextOccurrence(owned->start + 60);
    Insert(std::move(owned));
}

void CScheduler::DeleteEvent(CSchedEvent* event)
{
    if (!events_.Contains(event))
        return;
    if (event == GetRunningEvent()) {
        // The pointer may be dead after StopCurrent, so the event is looked up again by its id.
        const std::int32_t id = event->GetId();
        StopCurrent();
        event = events_.Find(id); // a repeating event is back in the schedule
        if (!event || event == GetRunningEvent())
            return;
    }
    events_.Unlink(event).reset();
}

void CScheduler::EventChanged(CSchedEvent* event)
{
    if (!events_.Contains(event))
        return;
    if (event == GetRunningEvent()) {
        // A running event keeps running through an edit unless its start was moved into the
        // future.
        if (event->start > clock_.now())
            StopCurrent();
        return;
    }
    // A passed start without a repeat makes Reinsert destroy the event, so the caller's pointer
    // may be dead afterwards.
    Reinsert(events_.Unlink(event));
}

CSchedEvent* CScheduler::FindOverlap(const CSchedEvent& event) const
{
    for (CSchedEvent* other = events_.First(); other; other = CEventChain::Next(other)) {
        if (other != &event && event.Overlaps(*other))
            return other;
    }
    return nullptr;
}

std::int64_t CScheduler::SecondsUntilNext() const
{
    if (!events_.First())
        return kNothingScheduled;
    return events_.First()->start - clock_.now();
}

bool CScheduler::LoadSchedule(CUiState* store)
{
    store_ = store;
    if (store_) {
        // Collected first: starting an event in progress must not run
        // inside the store's walk.
        ValueCollector lines;
        store_->Enumerate(kKey, lines);
        LoadMissed();
        for (const std::string& line : lines.values) {
            auto event = std::make_unique<CSchedEvent>(clock_.now());
            if (!event->ParseLine(line, host_)) {
                store_->KeepOriginalBeforeNextSave(); // the line is gone with the next save
                continue;
            }
            AddEvent(std::move(event));
        }
    }
    recorded_.Load(store_);
    return true;
}

void CScheduler::LoadMissed()
{
    missed_.clear();
    ValueCollector lines;
    store_->Enumerate(kMissedKey, lines);
    // The store hands the lines newest first.
    for (auto line = lines.values.rbegin(); line != lines.values.rend(); ++line) {
        auto event = std::make_unique<CSchedEvent>();
        // A missed event is dropped once its scheduled end lies more than kMissedKeptSeconds back.
        if (event->ParseLine(*line, host_) && ScheduledEnd(*event) >= clock_.now() - kMissedKeptSeconds)
            missed_.push_back(std::move(event));
    }
}

const CSchedEvent* CScheduler::FindMissed(std::int32_t id) const
{
    for (const auto& event : missed_) {
        if (event->GetId() == id)
            return event.get();
    }
    return nullptr;
}

HResult CScheduler::SaveSchedule()
{
    if (!store_)
        return S_OK;
    store_->RemoveAllEntries(kMissedKey);
    for (const auto& missed : missed_)
        store_->AddRecordToStore(kMissedKey, missed->FormatLine(host_));
    store_->RemoveAllEntries(kKey);
    for (CSchedEvent* e = events_.First(); e; e = CEventChain::Next(e))
        store_->AddRecordToStore(kKey, e->FormatLine(host_));
    // Only the lines are rewritten here, so that one Save of the store covers all three lists.
    recorded_.WriteEntries();
    const HResult saved = store_->Save();
    // Re-arm the wake-up for the next event (the program installs the arranger).
    wake::ScheduleChanged(NextDueStart(*this, clock_.now()));
    return saved;
}

} // namespace korvo
