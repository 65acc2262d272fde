/*
 * Pins down the time rules for waking: when to wake for a given start, which alarm times are
 * acceptable, and how a systemd timer is named and dated. The current time is passed in as a
 * constant, so the results don't depend on when the tests run.
 */
#include "wake/WakeTime.h"

#include "wake/SystemdWakeTimer.h"

#include <gtest/gtest.h>
#include <limits>

namespace korvo::wake {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(WakeTimeFor, WakesTheLeadBeforeTheStartOrAtTheStartWhenTheLeadHasBegun)
{
    struct Case {
        std::int64_t start;
        std::optional<std::int64_t> wake;
    };
    // The wake time must lie after now. A start at lead + 1 still gives now + 1, while one second
    // less would give now itself, so the start is used instead. A start at or before now gives no
    // wake time.
    const Case cases[] = {
        {kNow + 3600, kNow + 3600 - kWakeLeadSeconds},
        {kNow + kWakeLeadSeconds + 1, kNow + 1},
        {kNow + kWakeLeadSeconds, kNow + kWakeLeadSeconds}, // the lead would be now: wake at the start
        {kNow + 30, kNow + 30},
        {kNow + 1, kNow + 1},
        {kNow, std::nullopt},
        {kNow - 60, std::nullopt},
        {kMin, std::nullopt},
        {kMax, kMax - kWakeLeadSeconds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WakeTimeFor(c.start, kNow), c.wake) << "start now+" << c.start - kNow;
}

TEST(IsAcceptableAlarm, TakesZeroOrATimeWithinTheNext31Days)
{
    struct Case {
        std::int64_t alarm;
        bool acceptable;
    };
    // Zero stands outside the range because it clears the alarm. Otherwise the range excludes now
    // and includes the last second of day 31.
    const Case cases[] = {
        {0, true},
        {kNow + 1, true},
        {kNow + 31 * kDay, true},
        {kNow + 31 * kDay + 1, false},
        {kNow, false},
        {kNow - 1, false},
        {-1, false},
        {kMin, false},
        {kMax, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableAlarm(c.alarm, kNow), c.acceptable) << c.alarm;
}

TEST(SystemdWakeTimer, NamesTheTimerAfterItsTimeAndGivesSystemdAUtcCalendarTime)
{
    EXPECT_EQ(SystemdWakeTimer::TimerName(1'800'000'000), "korvo-wake-1800000000.timer");
    // The zone is part of the text, so systemd does not read the time in the computer's local
    // zone.
    EXPECT_EQ(SystemdWakeTimer::CalendarTime(1'800'000'000), "2027-01-15 08:00:00 UTC");
    EXPECT_EQ(SystemdWakeTimer::CalendarTime(0), "1970-01-01 00:00:00 UTC");
}

} // namespace
} // namespace korvo::wake
