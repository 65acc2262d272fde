// The event model and the schedule's order on the fake clock: insertion
// order, overlaps, repeats across daylight saving, duration texts, adding
// past, running and future events.

#include "platform/Clock.h"
#include "schedule/Scheduler.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::LocalTime;
using test::ScopedTimeZone;

// Checks how the scheduler orders, starts, moves and drops events, and how a single event works
// out overlaps, repeats and durations. Fixture tests build events relative to a clock set to 10
// June 2024, 09:00, hand them to the scheduler and read the outcome back from its chain, its
// running event and the host's log. An event whose time includes the clock's present can start
// while it is being added, so the chosen offset decides which path a test takes. The plain tests
// need no scheduler and work on an event or a chain directly.
class SchedulingTest : public ::testing::Test {
protected:
    // The recording format and place keep their defaults. With the default 30 minutes, a start up
    // to half an hour before the clock's time makes an event that is already in progress when
    // added.
    std::unique_ptr<CSchedEvent> Event(const std::string& name, std::int64_t start, int duration = 30,
                                       int recurrence = kNonRecurring)
    {
        auto e = std::make_unique<CSchedEvent>(start);
        e->name = name;
        e->duration = duration;
        e->recurrence = recurrence;
        e->frequency = 90500;
        return e;
    }
    // Walks the scheduler's own chain from the front, so the result shows the order it keeps and
    // not the order of the AddEvent calls.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (CSchedEvent* e = scheduler.GetFirstEvent(); e; e = scheduler.GetNextEvent(e))
            names.push_back(e->name);
        return names;
    }

    void SetUp() override { host.musicFolder = music.path(); } // recordings go there

    // Has to stay ahead of the clock: members are initialised in declaration order, and the
    // clock's initialiser calls LocalTime, which needs the Berlin zone in place.
    ScopedTimeZone tz{"Europe/Berlin"};
    test::TempDir music;
    FakeClock clock{LocalTime(2024, 6, 10, 9, 0)};
    FakeScheduleHost host;
    // Declared after the host and clock it is built from, so it is also destroyed before them.
    CScheduler scheduler{host, clock};
};

// All five starts lie in the future (09:50, three at 10:00, 10:10), so none begins to run and only
// the sorting is tested. The later events at 10:00 must go behind their equals but still ahead of
// "late".
TEST_F(SchedulingTest, KeepsStartOrderAndInsertionOrderForEqualStarts)
{
    const std::int64_t t = clock.now() + 3600;
    ASSERT_TRUE(scheduler.AddEvent(Event("late", t + 600)));
    ASSERT_TRUE(scheduler.AddEvent(Event("first", t)));
    ASSERT_TRUE(scheduler.AddEvent(Event("early", t - 600)));
    ASSERT_TRUE(scheduler.AddEvent(Event("second", t)));
    ASSERT_TRUE(scheduler.AddEvent(Event("third", t)));
    EXPECT_EQ(Names(), (std::vector<std::string>{"early", "first", "second", "third", "late"}));
    EXPECT_EQ(scheduler.GetEventCount(), 5u);
}

TEST(EventChainTest, OrderIsAStableSortByStartWhateverTheArrivalOrder)
{
    // A fixed seed repeats the same shuffle on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::vector<std::int64_t> ascending(200), descending, shuffled;
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ascending[i] = 1000 + static_cast<std::int64_t>(i / 3) * 60; // runs of equal starts
    descending.assign(ascending.rbegin(), ascending.rend());
    shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), random);

    for (const auto* starts : {&ascending, &descending, &shuffled}) {
        CEventChain chain;
        std::vector<std::pair<std::int64_t, std::int32_t>> expected;
        for (std::int64_t start : *starts) {
            auto e = std::make_unique<CSchedEvent>(start);
            // The id is read before the move below, which leaves the pointer empty.
            expected.emplace_back(start, e->GetId());
            chain.Insert(std::move(e));
        }
        // Compares starts alone. Ids stay in arrival order within a run of equal starts, which is
        // just what the chain has to match; comparing ids as well would hide a wrong order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::int64_t, std::int32_t>> actual;
        for (CSchedEvent* e = chain.First(); e; e = CEventChain::Next(e))
            actual.emplace_back(e->start, e->GetId());
        EXPECT_EQ(actual, expected);
        // The walk above never uses the chain's tail or count, so both are checked separately.
        EXPECT_EQ(chain.Last()->GetId(), expected.back().second);
        EXPECT_EQ(chain.Size(), expected.size());
    }
}

TEST(SchedEventTest, OverlapsComparesWholeMinutesOfTheTwoStarts)
{
    struct Case {
        int otherOffsetMinutes;
        int otherDuration;
        bool overlaps;
    } cases[] = {
        {29, 30, true},   // B starts within A
        {30, 30, false},  // B starts when A ends
        {-15, 15, false}, // B ends when A starts
        {-15, 16, true},  // B ends one minute into A
        {0, 1, true},     // same start
    };
    CSchedEvent a(1700000000);
    a.duration = 30;
    for (const Case& c : cases) {
        CSchedEvent b(a.start + c.otherOffsetMinutes * 60);
        b.duration = c.otherDuration;
        EXPECT_EQ(a.Overlaps(b), c.overlaps) << c.otherOffsetMinutes << "/" << c.otherDuration;
    }
    // Seconds below a whole minute do not count.
    CSchedEvent b(a.start + 30 * 60 - 1);
    // The gap is 1799 seconds, or 29 whole minutes, which is less than A's 30. A starts 20 seconds
    // into a clock minute, so cutting each start down to its minute first would give a gap of 30
    // and no overlap.
    EXPECT_TRUE(a.Overlaps(b));
}

TEST_F(SchedulingTest, FindOverlapSkipsTheEventItself)
{
    const std::int64_t t = clock.now() + 3600;
    scheduler.AddEvent(Event("A", t));
    CSchedEvent* a = scheduler.GetFirstEvent();
    EXPECT_EQ(scheduler.FindOverlap(*a), nullptr);
    // This event is never added: a loose one can be checked against the schedule. It starts 10
    // minutes into A's 30.
    CSchedEvent b(t + 10 * 60);
    EXPECT_EQ(scheduler.FindOverlap(b), a);
}

// A repeat lies strictly after the reference and at least one step after the event's own start.
// Daily and weekly steps are fixed spans of 24 hours and 7 days, so 08:00 on 30 March becomes
// 09:00 summer time the next day. Monthly steps follow the calendar: 31 January 2023 becomes "31
// February", that is 3 March, and the following step counts from the 3rd, giving 3 April.
TEST(NextOccurrenceTest, RepeatsInLocalTimeAcrossDaylightSaving)
{
    // Must come before the table, whose LocalTime calls run as it is built.
    ScopedTimeZone tz("Europe/Berlin");
    struct Case {
        const char* what;
        int recurrence;
        std::int64_t start;
        std::int64_t reference;
        std::int64_t expected;
    } cases[] = {
        {"one-off gives the reference", kNonRecurring, LocalTime(2024, 3, 1, 8, 0),
         LocalTime(2024, 5, 1, 0, 0), LocalTime(2024, 5, 1, 0, 0)},
        {"unknown recurrence counts as one-off", 7, LocalTime(2024, 3, 1, 8, 0), LocalTime(2024, 5, 1, 0, 0),
         LocalTime(2024, 5, 1, 0, 0)},
        {"daily steps whole days", kDaily, LocalTime(2024, 6, 9, 8, 0), LocalTime(2024, 6, 10, 9, 0),
         LocalTime(2024, 6, 11, 8, 0)},
        {"daily: a repeat equal to the reference is not after it", kDaily, LocalTime(2024, 6, 9, 8, 0),
         LocalTime(2024, 6, 10, 8, 0), LocalTime(2024, 6, 11, 8, 0)},
        {"daily before the start: the first repeat", kDaily, LocalTime(2024, 6, 9, 8, 0),
         LocalTime(2024, 6, 1, 8, 0), LocalTime(2024, 6, 10, 8, 0)},
        {"daily into summer time moves the clock time", kDaily, LocalTime(2024, 3, 30, 8, 0),
         LocalTime(2024, 3, 30, 8, 0), LocalTime(2024, 3, 31, 9, 0)},
        {"weekly into winter time moves the clock time", kWeekly, LocalTime(2024, 10, 21, 8, 0),
         LocalTime(2024, 10, 21, 8, 0), LocalTime(2024, 10, 28, 7, 0)},
        {"weekly over many weeks", kWeekly, LocalTime(2024, 1, 1, 20, 0), LocalTime(2024, 1, 29, 20, 0),
         LocalTime(2024, 2, 5, 20, 0)},
        {"monthly keeps the clock time over the change", kMonthly, LocalTime(2024, 3, 15, 10, 0),
         LocalTime(2024, 3, 15, 10, 0), LocalTime(2024, 4, 15, 10, 0)},
        {"monthly: 31 January rolls into March", kMonthly, LocalTime(2023, 1, 31, 10, 0),
         LocalTime(2023, 1, 31, 10, 0), LocalTime(2023, 3, 3, 10, 0)},
        {"monthly: the shifted day is kept", kMonthly, LocalTime(2023, 1, 31, 10, 0),
         LocalTime(2023, 3, 3, 10, 0), LocalTime(2023, 4, 3, 10, 0)},
        {"monthly: December to January", kMonthly, LocalTime(2023, 12, 5, 6, 30),
         LocalTime(2023, 12, 6, 0, 0), LocalTime(2024, 1, 5, 6, 30)},
    };
    for (const Case& c : cases) {
        CSchedEvent e(c.start);
        e.recurrence = c.recurrence;
        EXPECT_EQ(e.NextOccurrence(c.reference), c.expected) << c.what;
    }
}

// Only an hour unit multiplies by 60, in either letter case; a bare number or another unit counts
// as minutes, so "10 days" gives 10. Reading stops at a second decimal point, text without a
// number gives 0, and a product too large for an int is held at 2147483647.
TEST(SchedEventTest, SetDurationFromText)
{
    struct Case {
        const char* text;
        int minutes;
    } cases[] = {
        {"15 min", 15}, {"1 hr", 60},   {"2 hr", 120},       {"1.5hr", 90},
        {"2 HR", 120},  {"45", 45},     {"  10   days", 10}, {"hr", 0},
        {"", 0},        {"0.5 hr", 30}, {"1.5.2 hr", 90},    {"99999999999999 hr", 2147483647},
    };
    for (const Case& c : cases) {
        CSchedEvent e;
        e.SetDurationFromText(c.text);
        EXPECT_EQ(e.duration, c.minutes) << '"' << c.text << '"';
    }
}

TEST_F(SchedulingTest, AddEventOfPastRunningAndFutureEvents)
{
    const std::int64_t now = clock.now(); // 10 June, 09:00
    // One-off and over: refused.
    EXPECT_FALSE(scheduler.AddEvent(Event("over", now - 3600, 30)));
    // Daily at 08:00 yesterday: moves to 08:00 tomorrow.
    EXPECT_TRUE(scheduler.AddEvent(Event("daily", LocalTime(2024, 6, 9, 8, 0), 30, kDaily)));
    // Stops the test here on an empty schedule, since the next line dereferences the first event.
    ASSERT_NE(scheduler.GetFirstEvent(), nullptr);
    EXPECT_EQ(scheduler.GetFirstEvent()->start, LocalTime(2024, 6, 11, 8, 0));
    // Future: kept as it is.
    EXPECT_TRUE(scheduler.AddEvent(Event("future", now + 60)));
    EXPECT_EQ(scheduler.GetFirstEvent()->name, "future");
    EXPECT_FALSE(scheduler.IsRunning());
    // The refused event left nothing behind, so only "daily" and "future" count.
    EXPECT_EQ(scheduler.GetEventCount(), 2u);
}

TEST_F(SchedulingTest, AddEventStartsAnEventInProgressWithItsElapsedMinutes)
{
    clock.set(LocalTime(2024, 6, 10, 8, 10, 30));
    EXPECT_TRUE(scheduler.AddEvent(Event("daily", LocalTime(2024, 6, 9, 8, 0), 30, kDaily)));
    // Found after yesterday's run: the next repeat after now is tomorrow's,
    // even though today's has begun.
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetFirstEvent()->start, LocalTime(2024, 6, 11, 8, 0));

    // A second scheduler starts with an empty chain, so today's event is not mixed up with the one
    // moved to tomorrow. At 08:10:30 it is 630 seconds old, which gives 10 whole minutes.
    CScheduler other(host, clock);
    EXPECT_TRUE(other.AddEvent(Event("today", LocalTime(2024, 6, 10, 8, 0), 30, kDaily)));
    EXPECT_TRUE(other.IsRunning());
    EXPECT_EQ(other.GetElapsedMinutes(), 10);
    EXPECT_EQ(other.GetRunningEvent()->name, "today");
    other.StopCurrent();
}

// Adding does not open the radio by itself. The event is accepted and stays in the chain until a
// tick opens the radio and then tunes it, by then 12 minutes in.
TEST_F(SchedulingTest, AnEventInProgressWaitsForTheTickWhenTheRadioIsNotConnected)
{
    host.connected = false;
    clock.set(LocalTime(2024, 6, 10, 8, 10));
    EXPECT_TRUE(scheduler.AddEvent(Event("today", LocalTime(2024, 6, 10, 8, 0))));
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_FALSE(host.Logged("Tune"));

    clock.set(LocalTime(2024, 6, 10, 8, 12, 1));
    scheduler.Tick();
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetElapsedMinutes(), 12);
    EXPECT_LT(host.Position("Open"), host.Position("Tune"));
    scheduler.StopCurrent();
}

TEST_F(SchedulingTest, AnEventInProgressAddedWhileAnotherRunsWaitsBehindIt)
{
    const std::int64_t now = clock.now();
    ASSERT_TRUE(scheduler.AddEvent(Event("running", now - 60, 30)));
    ASSERT_TRUE(scheduler.IsRunning());
    const std::size_t starts = host.log.size();

    ASSERT_TRUE(scheduler.AddEvent(Event("earlier", now - 300, 30)));
    EXPECT_EQ(scheduler.GetRunningEvent()->name, "running");
    // The running event stays at the head even though the other one started four minutes before
    // it, an exception to the order by start.
    EXPECT_EQ(Names(), (std::vector<std::string>{"running", "earlier"}));
    EXPECT_EQ(host.log.size(), starts); // nothing was started again
    scheduler.StopCurrent();
}

TEST_F(SchedulingTest, SecondsUntilNext)
{
    EXPECT_EQ(scheduler.SecondsUntilNext(), 2147483647);
    scheduler.AddEvent(Event("a", clock.now() + 125));
    EXPECT_EQ(scheduler.SecondsUntilNext(), 125);
    // Moving the clock starts nothing without a tick, so the event is still waiting and the result
    // turns negative: 125 - 200 = -75.
    clock.advance(200);
    EXPECT_EQ(scheduler.SecondsUntilNext(), -75);
}

TEST_F(SchedulingTest, RescheduleToNextRepeatMovesAWeeklyEventOneWeek)
{
    const std::int64_t monday = LocalTime(2024, 6, 17, 20, 0);
    scheduler.AddEvent(Event("weekly", monday, 60, kWeekly));
    scheduler.AddEvent(Event("one-off", monday + 3600));
    // The start is still a week ahead of the clock, yet the event moves: the step is taken from
    // its own start, not from now. It lands behind the one-off at 21:00 on the 17th.
    scheduler.RescheduleToNextRepeat(scheduler.GetFirstEvent());
    EXPECT_EQ(Names(), (std::vector<std::string>{"one-off", "weekly"}));
    EXPECT_EQ(scheduler.GetNextEvent(scheduler.GetFirstEvent())->start, LocalTime(2024, 6, 24, 20, 0));

    CSchedEvent* oneOff = scheduler.GetFirstEvent();
    scheduler.RescheduleToNextRepeat(oneOff); // not repeating: unchanged
    EXPECT_EQ(oneOff->start, monday + 3600);
}

TEST_F(SchedulingTest, EventChangedResortsAndDropsAnEventMovedIntoThePast)
{
    const std::int64_t t = clock.now() + 3600;
    scheduler.AddEvent(Event("a", t));
    scheduler.AddEvent(Event("b", t + 60));
    CSchedEvent* b = scheduler.GetNextEvent(scheduler.GetFirstEvent());
    // Writing to the field does not move the event in the chain; EventChanged must follow to sort
    // it again.
    b->start = t - 60;
    scheduler.EventChanged(b);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a"}));

    CSchedEvent* a = scheduler.GetNextEvent(scheduler.GetFirstEvent());
    // The event now runs from 07:00 to 07:30 and is over at 09:00. As a one-off it has no later
    // repeat and leaves the schedule, so the pointer must not be used after the call.
    a->start = clock.now() - 7200;
    scheduler.EventChanged(a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
}

TEST_F(SchedulingTest, EditingTheRunningEventKeepsItRunningUnlessMovedToTheFuture)
{
    ASSERT_TRUE(scheduler.AddEvent(Event("news", clock.now() - 120, 30)));
    ASSERT_TRUE(scheduler.IsRunning());
    CSchedEvent* running = scheduler.GetRunningEvent();

    running->name = "renamed";
    running->duration = 45;
    scheduler.EventChanged(running);
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetRunningEvent(), running);

    // Moving the start ahead ends the run but keeps the event, unlike StopCurrent, which takes a
    // cancelled one-off out of the schedule.
    running->start = clock.now() + 3600;
    scheduler.EventChanged(running);
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(Names(), (std::vector<std::string>{"renamed"}));
    EXPECT_EQ(scheduler.GetFirstEvent()->start, clock.now() + 3600);
}

// Stopping alone would move a daily event to its next day, so the count of 0 shows that the
// deletion removes it for good. The log carries the same "EndRecording 1" as a cancelled run, and
// the radio state is put back.
TEST_F(SchedulingTest, DeleteEventOfTheRunningEventStopsItFirst)
{
    scheduler.AddEvent(Event("daily", clock.now() - 60, 30, kDaily));
    ASSERT_TRUE(scheduler.IsRunning());
    scheduler.DeleteEvent(scheduler.GetRunningEvent());
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetEventCount(), 0u);
    EXPECT_TRUE(host.Logged("EndRecording 1"));
    EXPECT_TRUE(host.Logged("RestoreRadioState"));
}

} // namespace
} // namespace korvo
