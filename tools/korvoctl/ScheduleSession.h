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
// save. A read-only session takes no lock and never writes the file.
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

    CScheduler& Scheduler() { return *scheduler_; }
    CRecordedList& Recordings() { return scheduler_->GetRecordedList(); }
    IScheduleHost& Host() { return host_; }
    const std::string& Path() const { return store_->GetPath(); }

private:
    CSingleInstance appLock_;
    Access access_;
    CControllerScheduleHost host_;
    std::unique_ptr<CUiState> store_;
    std::unique_ptr<CScheduler> scheduler_;
};

} // namespace korvo::ctl
