/*
 * Carries out the drawer's commands on the scheduler, asking the person where a decision is
 * needed. Add edits an event the schedule does not own yet and hands it over once accepted, while
 * Edit works on a copy and writes into the live event after each OK. Both repeat the dialog as
 * long as an overlap is answered with No. Event pointers are used at once and not kept, since the
 * scheduler may destroy an event while a dialog is open.
 */
#include "ui/panels/ScheduleDrawerActions.h"

#include "app/Prompter.h"
#include "platform/Clock.h"
#include "schedule/Scheduler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo {

CScheduleDrawerActions::CScheduleDrawerActions(CScheduler& scheduler, Prompter& prompter, const Clock& clock,
                                               EditEvent editEvent)
    : scheduler_(scheduler), prompter_(prompter), clock_(clock), editEvent_(std::move(editEvent))
{
}

bool CScheduleDrawerActions::Add()
{
    auto event = std::make_unique<CSchedEvent>(clock_.now());
    // Until AddEvent takes it, the new event belongs to this function, so Cancel simply lets it go
    // and leaves the schedule untouched.
    if (!EditUntilAccepted(*event))
        return false;
    // A non-repeating event that is already over is refused and dropped.
    const bool added = scheduler_.AddEvent(std::move(event));
    scheduler_.SaveSchedule();
    return added;
}

// The dialog works on a copy: the schedule keeps running while it is open
// and may move or destroy the event, so it is looked up again by its id.
bool CScheduleDrawerActions::Edit(CSchedEvent* event)
{
    if (!event)
        return false;
    const std::int32_t id = event->GetId();
    // Taken before the dialog opens, as the values to put back if a rejected entry is followed by
    // Cancel.
    const CSchedEvent before(*event);
    CSchedEvent entered(*event);
    bool written = false;
    while (editEvent_(entered)) {
        CSchedEvent* target = scheduler_.FindEvent(id);
        if (!target)
            return false;
        // Written before the overlap question. If an event at 20:00 is set to 21:00 and the
        // overlap is answered No, the live event stands at 21:00 while the dialog is shown again;
        // a Cancel then puts back 20:00.
        CopyEventFields(entered, *target);
        written = true;
        if (AcceptOverlap(*target)) {
            scheduler_.EventChanged(target);
            scheduler_.SaveSchedule();
            return true;
        }
    }
    // A first OK answered "No" wrote its values already; Cancel undoes them.
    if (CSchedEvent* target = scheduler_.FindEvent(id); target && written)
        CopyEventFields(before, *target);
    return false;
}

void CScheduleDrawerActions::Remove(CSchedEvent* selected)
{
    if (!selected) {
        CancelCurrent();
        return;
    }
    // Checked first because the running event must be stopped through the scheduler rather than
    // deleted under it.
    if (selected == scheduler_.GetRunningEvent())
        scheduler_.StopCurrent();
    else
        scheduler_.DeleteEvent(selected);
    scheduler_.SaveSchedule();
}

void CScheduleDrawerActions::RescheduleToNextRepeat(CSchedEvent* selected)
{
    if (!selected)
        return;
    scheduler_.RescheduleToNextRepeat(selected);
    scheduler_.SaveSchedule();
}

void CScheduleDrawerActions::CancelCurrent()
{
    // Does not save here; the drawer saves when its Update is told that an event ended, was cut
    // short or failed.
    if (scheduler_.IsRunning())
        scheduler_.StopCurrent();
}

bool CScheduleDrawerActions::EditUntilAccepted(CSchedEvent& event)
{
    // The same event goes back into the dialog after a No, so the earlier entries are still there
    // to correct.
    while (editEvent_(event)) {
        if (AcceptOverlap(event))
            return true;
    }
    return false;
}

bool CScheduleDrawerActions::AcceptOverlap(const CSchedEvent& event)
{
    const CSchedEvent* other = scheduler_.FindOverlap(event);
    if (!other)
        return true;
    const std::string text =
        "Event '" + event.name + "' overlaps event '" + other->name + "'.\nDo you wish to continue?";
    return prompter_.ShowMessage(text, "Warning", MessageButtons::YesNo, MessageIcon::Exclamation) ==
           MessageAnswer::Yes;
}

// Edit uses this both to write entries and to undo them, so a stored field left out here would be
// neither changed by OK nor restored by Cancel.
void CopyEventFields(const CSchedEvent& from, CSchedEvent& to)
{
    to.name = from.name;
    to.start = from.start;
    to.reserved = from.reserved;
    to.duration = from.duration;
    to.recurrence = from.recurrence;
    to.band = from.band;
    to.frequency = from.frequency;
    to.presetIndex = from.presetIndex;
    to.mute = from.mute;
    to.record = from.record;
    to.format = from.format;
    to.broadcast = from.broadcast;
    to.locationIndex = from.locationIndex;
    to.location = from.location;
    to.recordingPath = from.recordingPath;
}

} // namespace korvo
