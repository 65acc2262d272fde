#pragma once

namespace korvo {
class CRadioController;
}

namespace korvo::ctl {

class ScheduleSession;

// Repairs and files the recording a run that died left unfinished, and
// tells the user in one line. Call with the schedule locked; before the
// schedule is loaded when loading may start an event (run), so that event
// does not take the recording's place. `saveNow`: the list is written at
// once (the schedule is loaded); otherwise the caller saves after loading.
// True when a recording was recovered.
bool RecoverInterruptedRecording(ScheduleSession& schedule, CRadioController& controller, bool saveNow);

} // namespace korvo::ctl
