#pragma once

#include <functional>

namespace korvo {

class CSchedEvent;
class CScheduler;
class Clock;
class Prompter;

// What the schedule drawer's commands do to the schedule: add and edit
// through the event dialog with the overlap question, remove, reschedule
// and cancel. The drawer refreshes its list after each.
class CScheduleDrawerActions {
public:
    // Shows the event dialog on an event; true after OK (the event then
    // holds what was entered), false after Cancel (the event unchanged).
    using EditEvent = std::function<bool(CSchedEvent& event)>;

    CScheduleDrawerActions(CScheduler& scheduler, Prompter& prompter, const Clock& clock,
                           EditEvent editEvent);

    // A new event starting now, edited, checked for overlaps and added.
    // True when the schedule took it.
    bool Add();
    // Edits an event of the schedule in place. False (and the event as it
    // was) when cancelled.
    bool Edit(CSchedEvent* event);
    // Removes the selected event; the running one is stopped instead, so a
    // repeating event moves on to its next repeat. Nothing selected cancels
    // the running event.
    void Remove(CSchedEvent* selected);
    void RescheduleToNextRepeat(CSchedEvent* selected);
    void CancelCurrent();

private:
    // Runs the dialog until its entries overlap nothing or the person
    // accepts the overlap. False when cancelled.
    bool EditUntilAccepted(CSchedEvent& event);
    bool AcceptOverlap(const CSchedEvent& event);

    CScheduler& scheduler_;
    Prompter& prompter_;
    const Clock& clock_;
    EditEvent editEvent_;
};

// Copies every stored field of `from` into `to` (not the identity or the
// chain position).
void CopyEventFields(const CSchedEvent& from, CSchedEvent& to);

} // namespace korvo
