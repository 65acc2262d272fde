#include "wake/ScheduleWake.h"

#include "platform/Clock.h"
#include "wake/WakeArranger.h"

#include <QCoreApplication>

namespace korvo::wake {
namespace {

WakeArranger* installed = nullptr;
bool systemWake = false;
std::function<void(const std::string&)> tellUser;

// Made at the first save, when Qt runs (its bus connections need the
// application object), and kept to the end of the program with them.
WakeArranger* SystemArranger()
{
    static const SystemClock clock;
    static WakeArranger* const arranger = [] {
        auto* made = new WakeArranger(clock);
        made->SetUnavailableHandler(tellUser);
        return made;
    }();
    return arranger;
}

} // namespace

void EnableSystemWake(std::function<void(const std::string&)> tell)
{
    systemWake = true;
    tellUser = std::move(tell);
}

void InstallWakeArranger(WakeArranger* arranger)
{
    installed = arranger;
}

WakeArranger* InstalledWakeArranger()
{
    return installed;
}

void ScheduleChanged(std::optional<std::int64_t> nextStart)
{
    if (!installed && systemWake && QCoreApplication::instance())
        installed = SystemArranger();
    if (installed)
        installed->Arrange(nextStart);
}

} // namespace korvo::wake
