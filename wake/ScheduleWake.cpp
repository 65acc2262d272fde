#include "wake/ScheduleWake.h"

#include "wake/WakeArranger.h"

namespace korvo::wake {
namespace {

WakeArranger* installed = nullptr;

} // namespace

void InstallWakeArranger(WakeArranger* arranger)
{
    installed = arranger;
}

void ScheduleChanged(std::optional<std::int64_t> nextStart)
{
    if (installed)
        installed->Arrange(nextStart);
}

} // namespace korvo::wake
