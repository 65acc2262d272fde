// The wake client against a stand-in systemd manager and the real helper on
// a system-like bus (one bus plays the session and the system bus here).
#include "wake/WakeArranger.h"

#include "platform/Clock.h"
#include "tests/wake/SystemLikeBus.h"
#include "wake/WakeTime.h"

#include <ctime>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

using wake::kWakeLeadSeconds;
using wake::SystemdWakeTimer;
using wake::WakeArranger;
using wake::WakeWay;

constexpr std::int64_t kArrangerDay = 24 * 60 * 60;

// The helper checks times against the real clock, so the test's clock
// starts there and stands still.
std::int64_t RealNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

SystemLikeBus::Timer TimerFor(std::int64_t start)
{
    const std::int64_t wake = start - kWakeLeadSeconds;
    return {SystemdWakeTimer::TimerName(wake), SystemdWakeTimer::CalendarTime(wake), true, "/bin/true"};
}

using Timers = std::vector<SystemLikeBus::Timer>;

TEST(WakeArranger, ArmsASystemdTimerReplacesItAndClearsIt)
{
    SystemLikeBus bus;
    ASSERT_TRUE(bus.Ready());
    ASSERT_TRUE(bus.StartSystemd(QStringLiteral("255.4-1")));
    FakeClock clock(RealNow());
    WakeArranger arranger(clock, bus.Bus(), bus.Bus());

    const std::int64_t first = clock.now() + 3600;
    EXPECT_EQ(arranger.Arrange(first), WakeWay::SystemdTimer);
    EXPECT_EQ(bus.Timers(), Timers{TimerFor(first)});
    EXPECT_EQ(arranger.WakeAt(), first - kWakeLeadSeconds);

    const std::int64_t second = clock.now() + 2 * kArrangerDay;
    EXPECT_EQ(arranger.Arrange(second), WakeWay::SystemdTimer);
    EXPECT_EQ(bus.Timers(), Timers{TimerFor(second)});

    // Another run of the program (korvoctl after the window) takes over the
    // timer it finds and replaces it, and clears it when nothing is due.
    WakeArranger next(clock, bus.Bus(), bus.Bus());
    const std::int64_t third = clock.now() + 600;
    EXPECT_EQ(next.Arrange(third), WakeWay::SystemdTimer);
    EXPECT_EQ(bus.Timers(), Timers{TimerFor(third)});
    EXPECT_EQ(next.Arrange(std::nullopt), WakeWay::None);
    EXPECT_EQ(bus.Timers(), Timers{});
    EXPECT_FALSE(next.WakeAt());

    // A start that has passed is nothing to wake for.
    EXPECT_EQ(arranger.Arrange(clock.now() - 60), WakeWay::None);
    EXPECT_EQ(bus.Timers(), Timers{});

    EXPECT_FALSE(arranger.TakeUnavailableNotice());
    EXPECT_EQ(bus.AlarmText(), "") << "the RTC helper is not needed";
}

TEST(WakeArranger, FallsBackToTheRtcHelperWhenSystemdCannotWake)
{
    struct Case {
        const char* what;
        QString version; // empty: no manager at all
        QString refusal;
    };
    const Case cases[] = {
        {"a manager older than 254", QStringLiteral("252.39-1~deb12u2"), {}},
        {"a manager that refuses the timer", QStringLiteral("256"),
         QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly")},
        {"no manager", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemLikeBus bus;
        ASSERT_TRUE(bus.Ready());
        ASSERT_TRUE(bus.StartPolkit(true));
        if (!c.version.isEmpty()) {
            ASSERT_TRUE(bus.StartSystemd(c.version, c.refusal));
        }
        FakeClock clock(RealNow());
        WakeArranger arranger(clock, bus.Bus(), bus.Bus());

        const std::int64_t first = clock.now() + 3600;
        EXPECT_EQ(arranger.Arrange(first), WakeWay::RtcHelper);
        EXPECT_EQ(bus.AlarmText(), std::to_string(first - kWakeLeadSeconds) + "\n");
        const std::int64_t second = clock.now() + 7200;
        EXPECT_EQ(arranger.Arrange(second), WakeWay::RtcHelper);
        EXPECT_EQ(bus.AlarmText(), std::to_string(second - kWakeLeadSeconds) + "\n");
        if (!c.version.isEmpty()) {
            EXPECT_EQ(bus.Timers(), Timers{});
        }

        // Further ahead than the RTC may be set: nothing armed yet, no alarm
        // left for the earlier time, and nothing to tell the user.
        EXPECT_EQ(arranger.Arrange(clock.now() + 40 * kArrangerDay), WakeWay::None);
        EXPECT_EQ(bus.AlarmText(), "0\n");
        EXPECT_EQ(arranger.Arrange(first), WakeWay::RtcHelper);

        EXPECT_EQ(arranger.Arrange(std::nullopt), WakeWay::None);
        EXPECT_EQ(bus.AlarmText(), "0\n");
        EXPECT_FALSE(arranger.TakeUnavailableNotice());
    }
}

TEST(WakeArranger, TellsOnceWhenNeitherWayIsAvailable)
{
    struct Case {
        const char* what;
        bool systemBus;
    };
    const Case cases[] = {
        {"polkit refuses the helper", true},
        {"no system bus", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemLikeBus bus;
        ASSERT_TRUE(bus.Ready());
        ASSERT_TRUE(bus.StartSystemd(QStringLiteral("252.39-1~deb12u2")));
        ASSERT_TRUE(bus.StartPolkit(false));
        FakeClock clock(RealNow());
        WakeArranger arranger(clock, bus.Bus(),
                              c.systemBus ? bus.Bus() : QDBusConnection(QStringLiteral("korvo-no-such-bus")));
        std::vector<std::string> told;
        arranger.SetUnavailableHandler([&](const std::string& text) { told.push_back(text); });

        EXPECT_EQ(arranger.Arrange(clock.now() + 3600), WakeWay::None);
        EXPECT_EQ(arranger.Arrange(clock.now() + 7200), WakeWay::None);
        EXPECT_EQ(arranger.Arrange(clock.now() + 3600), WakeWay::None);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("cannot wake this computer"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("252"), std::string::npos) << "the reason names what was missing: " << told[0];
        EXPECT_TRUE(arranger.TakeUnavailableNotice());
        EXPECT_FALSE(arranger.TakeUnavailableNotice());
        EXPECT_EQ(bus.AlarmText(), "");
        EXPECT_EQ(bus.Timers(), Timers{});
    }
}

} // namespace
} // namespace korvo::test
