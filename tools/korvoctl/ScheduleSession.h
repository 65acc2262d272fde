#pragma once

#include "app/SingleInstance.h"
#include "schedule/ControllerScheduleHost.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tools/korvoctl/ExitCodes.h"

#include <memory>
#include <string>

namespace korvo {
class CRadioController;
class Clock;
} // namespace korvo

namespace korvo::ctl {

// Schedule.ini, loaded into the scheduler on the program's controller.
//
// A writable session first takes the program's single-copy lock
// ("KorvoApp"): a running Korvo, or a korvoctl that runs the schedule or
// records, keeps its own copy of the schedule and the recorded list in
// memory and would overwrite changes made behind its back with its next
// save. A read-only session takes the lock when it is free (so that a
// recording cut off by a crash can be repaired and filed, see AllowWrites)
// and otherwise reads without it; it writes the file only after
// AllowWrites.
class ScheduleSession {
public:
    enum class Access { ReadOnly, Writable };

    // `clock` runs the scheduler; it must outlive the session.
    ScheduleSession(CRadioController& controller, const Clock& clock, Access access);
    ~ScheduleSession();
    ScheduleSession(const ScheduleSession&) = delete;
    ScheduleSession& operator=(const ScheduleSession&) = delete;

    // Takes the lock of a writable session (nothing for a read-only one).
    // kExitOk, or the exit code with `error` set.
    ExitCode Lock(std::string& error);
    // Lock, then loads the schedule.
    ExitCode Load(std::string& error);
    // Writes the schedule and the recorded list; false when that failed.
    bool Save();
    // Whether this program holds the schedule: no other copy of Korvo or
    // korvoctl runs, so no recording of theirs is still being written.
    bool HoldsSchedule() const { return appLock_.IsHeld(); }
    // Lets a read-only session that holds the schedule write it from now
    // on (a repaired recording joins the recorded list); false when it does
    // not hold it.
    bool AllowWrites();

    CScheduler& Scheduler() { return *scheduler_; }
    CRecordedList& Recordings() { return scheduler_->GetRecordedList(); }
    IScheduleHost& Host() { return host_; }
    const std::string& Path() const { return store_->GetPath(); }

private:
    CSingleInstance appLock_;
    Access access_;
    CControllerScheduleHost host_;
    std::unique_ptr<CUiState> store_;
    bool* storeWritable_ = nullptr; // the read-only store's switch
    std::unique_ptr<CScheduler> scheduler_;
};

} // namespace korvo::ctl
