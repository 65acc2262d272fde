#include "tools/korvoctl/ScheduleSession.h"

#include "app/RadioController.h"

namespace korvo::ctl {
namespace {

// Schedule.ini as it is on disk, never written back (listing must not
// rewrite the file that a running Korvo owns).
class ReadOnlyUiState final : public CUiState {
public:
    HResult Save() override { return S_OK; }
};

} // namespace

ScheduleSession::ScheduleSession(CRadioController& controller, const Clock& clock, Access access)
    : access_(access), host_(controller),
      store_(access == Access::Writable ? std::make_unique<CUiState>() : std::make_unique<ReadOnlyUiState>()),
      scheduler_(std::make_unique<CScheduler>(host_, clock))
{
}

ScheduleSession::~ScheduleSession()
{
    // The scheduler saves as it goes (a no-op for a read-only store); it
    // must go before the store it writes to.
    scheduler_.reset();
}

ExitCode ScheduleSession::Lock(std::string& error)
{
    if (access_ == Access::Writable && !appLock_.IsHeld()) {
        const HResult locked = appLock_.Acquire();
        if (locked == ERROR_ALREADY_EXISTS) {
            error =
                "Korvo already running: the schedule belongs to the running Korvo (or korvoctl run/record). "
                "Stop it first.";
            return kExitScheduleBusy;
        }
        if (Failed(locked)) {
            error = "cannot create the lock file " + CSingleInstance::LockPath();
            return kExitFailure;
        }
    }
    return kExitOk;
}

ExitCode ScheduleSession::Load(std::string& error)
{
    if (const ExitCode locked = Lock(error))
        return locked;
    store_->LoadUiState();
    scheduler_->LoadSchedule(store_.get());
    return kExitOk;
}

bool ScheduleSession::Save()
{
    return Succeeded(scheduler_->SaveSchedule());
}

} // namespace korvo::ctl
