#include "tools/korvoctl/ScheduleSession.h"

#include "app/RadioController.h"

namespace korvo::ctl {
namespace {

// Schedule.ini as it is on disk, not written back unless allowed (listing
// must not rewrite the file that a running Korvo owns).
class ReadOnlyUiState final : public CUiState {
public:
    HResult Save() override { return writable ? CUiState::Save() : S_OK; }
    bool writable = false;
};

std::unique_ptr<CUiState> MakeStore(ScheduleSession::Access access)
{
    if (access == ScheduleSession::Access::Writable)
        return std::make_unique<CUiState>();
    return std::make_unique<ReadOnlyUiState>();
}

} // namespace

ScheduleSession::ScheduleSession(CRadioController& controller, const Clock& clock, Access access)
    : access_(access), host_(controller), store_(MakeStore(access)),
      scheduler_(std::make_unique<CScheduler>(host_, clock))
{
    if (auto* readOnly = dynamic_cast<ReadOnlyUiState*>(store_.get()))
        storeWritable_ = &readOnly->writable;
}

ScheduleSession::~ScheduleSession()
{
    // The scheduler saves as it goes (a no-op for a read-only store); it
    // must go before the store it writes to.
    scheduler_.reset();
}

ExitCode ScheduleSession::Lock(std::string& error)
{
    if (access_ == Access::ReadOnly && !appLock_.IsHeld()) {
        appLock_.Acquire(); // held or not, the file can be read
        return kExitOk;
    }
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

bool ScheduleSession::AllowWrites()
{
    if (!appLock_.IsHeld())
        return false;
    if (storeWritable_)
        *storeWritable_ = true;
    return true;
}

bool ScheduleSession::Save()
{
    return Succeeded(scheduler_->SaveSchedule());
}

} // namespace korvo::ctl
