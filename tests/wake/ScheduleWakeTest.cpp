// The schedule's hook: every save re-arms the wake-up for the next event
// ahead, and clears it once nothing is ahead.
#include "wake/ScheduleWake.h"

#include "platform/Clock.h"
#include "schedule/NextDueStart.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/wake/SystemLikeBus.h"
#include "wake/WakeArranger.h"
#include "wake/WakeTime.h"

#include <ctime>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

using wake::kWakeLeadSeconds;
using wake::SystemdWakeTimer;

std::unique_ptr<CSchedEvent> Event(const std::string& name, std::int64_t start)
{
    auto e = std::make_unique<CSchedEvent>(start);
    e->name = name;
    e->frequency = 90500;
    return e;
}

// Puts an arranger in place for one test and takes it away after.
class InstalledArranger {
public:
    // Only a pointer is installed and the caller keeps the arranger. This object must be declared
    // after it, so that the pointer is cleared before the arranger is destroyed.
    explicit InstalledArranger(wake::WakeArranger& arranger) { wake::InstallWakeArranger(&arranger); }
    ~InstalledArranger() { wake::InstallWakeArranger(nullptr); }
};

TEST(ScheduleWake, EverySaveArmsTheWakeForTheNextEventAhead)
{
    SystemLikeBus bus;
    ASSERT_TRUE(bus.Ready());
    ASSERT_TRUE(bus.StartSystemd(QStringLiteral("255.4-1")));
    FakeClock clock(static_cast<std::int64_t>(std::time(nullptr)));
    wake::WakeArranger arranger(clock, bus.Bus(), bus.Bus());
    InstalledArranger installed(arranger);
    // The timer is expected kWakeLeadSeconds before the start, and as the only one.
    const auto armedFor = [&](std::int64_t start) {
        return std::vector<std::string>{SystemdWakeTimer::TimerName(start - kWakeLeadSeconds)};
    };
    // Asks the bus anew on each call, so it shows the state after the latest save.
    const auto armed = [&] {
        std::vector<std::string> names;
        for (const auto& timer : bus.Timers())
            names.push_back(timer.name);
        return names;
    };

    TempDir dir;
    FakeScheduleHost host;
    CUiState store;
    ASSERT_EQ(store.Load(dir / "Schedule.ini"), S_OK);
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(&store);

    // Dividing first drops the seconds, so the start falls on a full minute just under or exactly
    // two hours ahead: 1000 gives (16 + 120) * 60 = 8160. One hour less is still well ahead of the
    // clock.
    const std::int64_t later = (clock.now() / 60 + 120) * 60;
    const std::int64_t sooner = later - 3600;
    ASSERT_TRUE(scheduler.AddEvent(Event("later", later)));
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(armed(), armedFor(later));
    // Added second but due first, so the wake must move forward and the earlier timer must go.
    ASSERT_TRUE(scheduler.AddEvent(Event("sooner", sooner)));
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(armed(), armedFor(sooner));

    // The first event is the one due soonest, not the one added first: with it gone, the wake
    // returns to the later start.
    scheduler.DeleteEvent(scheduler.GetFirstEvent());
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(armed(), armedFor(later));
    scheduler.DeleteEvent(scheduler.GetFirstEvent());
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(armed(), std::vector<std::string>{});
}

TEST(ScheduleWake, WithoutAnArrangerASaveWakesNothing)
{
    SystemLikeBus bus;
    ASSERT_TRUE(bus.Ready());
    // The manager runs although no timer is expected, so that one armed by mistake would have
    // somewhere to appear.
    ASSERT_TRUE(bus.StartSystemd(QStringLiteral("255.4-1")));
    FakeClock clock(static_cast<std::int64_t>(std::time(nullptr)));
    TempDir dir;
    FakeScheduleHost host;
    CUiState store;
    ASSERT_EQ(store.Load(dir / "Schedule.ini"), S_OK);
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(&store);
    ASSERT_TRUE(scheduler.AddEvent(Event("ahead", clock.now() + 3600)));
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(wake::InstalledWakeArranger(), nullptr);
    // An empty list is a real answer: when the call fails, Timers returns one entry with the error
    // text.
    EXPECT_TRUE(bus.Timers().empty());
}

TEST(NextDueStart, IsTheFirstStartAfterNow)
{
    constexpr std::int64_t kNow = 1'800'000'000;
    struct Case {
        const char* what;
        std::vector<std::int64_t> starts;
        std::optional<std::int64_t> next;
    };
    // The comparison with now is strict. A start equal to now counts as begun, so {now, now + 60}
    // yields now + 60, and with nothing later there is no value.
    const Case cases[] = {
        {"nothing scheduled", {}, std::nullopt},
        {"one event ahead", {kNow + 600}, kNow + 600},
        {"the earliest of several", {kNow + 7200, kNow + 600, kNow + 3600}, kNow + 600},
        {"one in progress, one ahead", {kNow - 300, kNow + 3600}, kNow + 3600},
        {"one starting now, one ahead", {kNow, kNow + 60}, kNow + 60},
        {"only one in progress", {kNow - 300}, std::nullopt},
    };
    FakeClock clock(kNow);
    FakeScheduleHost host;
    for (const Case& c : cases) {
        // A new scheduler for each row keeps the events of one case out of the next.
        CScheduler scheduler(host, clock);
        for (const std::int64_t start : c.starts)
            ASSERT_TRUE(scheduler.AddEvent(Event("e", start))) << c.what;
        EXPECT_EQ(NextDueStart(scheduler, kNow), c.next) << c.what;
    }
}

} // namespace
} // namespace korvo::test
