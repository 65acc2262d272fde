// The schedule drawer in the program's main window on the simulated
// receiver: placement and tabs, the list and its sorting, add and edit with
// the overlap question, remove and the context menu's commands.

#include "tests/ui/panels/DrawerFixture.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>

namespace korvo {
namespace {

using test::kFriday1830;

// The tests drive the drawer through its handlers, signals and buttons, then compare the
// scheduler's events with the rows shown. Add puts events straight into the scheduler, so it comes
// before ShowSchedule or is followed by Refresh. What a user would type is queued beforehand:
// edits holds one function per event dialog, and an empty queue acts as Cancel, while
// prompter.messageAnswers holds the replies to the overlap question. namesShown and
// prompter.messages record what was presented, so a test can also prove that no dialog opened.
class ScheduleDrawerTest : public test::DrawerFixture {
protected:
    CSchedEvent* Add(const char* name, std::int64_t start, int minutes, int recurrence = kNonRecurring)
    {
        auto event = Event(name, start, minutes);
        event->recurrence = recurrence;
        // The id is read before the event is moved away, because it is the only handle left for
        // finding the stored event afterwards.
        const std::int32_t id = event->GetId();
        EXPECT_TRUE(scheduler->AddEvent(std::move(event)));
        return scheduler->FindEvent(id);
    }
    // Walks the events in the scheduler's own order, so comparing the result with a list column
    // checks both content and sorting.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (CSchedEvent* e = scheduler->GetFirstEvent(); e; e = scheduler->GetNextEvent(e))
            names.push_back(e->name);
        return names;
    }
    // The values are captured by copy because the edit runs later, when the dialog opens, and the
    // arguments are gone by then. Returning true accepts the dialog.
    static Edit Enter(std::string name, std::int64_t start, int minutes)
    {
        return [=](CSchedEvent& event) {
            event.name = name;
            event.start = start;
            event.duration = minutes;
            return true;
        };
    }
    // Accepts the dialog untouched, so the event that results shows which values the dialog was
    // opened with.
    static Edit KeepAsShown()
    {
        return [](CSchedEvent&) { return true; };
    }
    std::string OverlapText(const std::string& added, const std::string& other) const
    {
        return "Event '" + added + "' overlaps event '" + other + "'.\nDo you wish to continue?";
    }
};

TEST_F(ScheduleDrawerTest, OpensAtTheSharedPlaceWithTabsAndExitStoresPlaceAndColumns)
{
    CScheduleDrawer& schedule = ShowSchedule();
    ASSERT_TRUE(schedule.isVisible());
    EXPECT_EQ(schedule.pos(), QPoint(20, 20)); // the stored default has no width
    EXPECT_EQ(schedule.size(), schedule.ScaledBackgroundSize());
    EXPECT_TRUE(schedule.ScheduledTab().IsLatched());
    EXPECT_FALSE(schedule.RecordedTab().IsLatched());

    schedule.RecordedTab().click();
    CRecordedDrawer& recorded = *drawers->RecordedDrawer();
    EXPECT_FALSE(schedule.isVisible());
    ASSERT_TRUE(recorded.isVisible());
    EXPECT_EQ(recorded.pos(), QPoint(20, 20));
    EXPECT_TRUE(recorded.RecordedTab().IsLatched());
    EXPECT_FALSE(recorded.ScheduledTab().IsLatched());
    // Moving one drawer is how the test proves that the place is shared: the other must appear at
    // 300, 310 once its tab is clicked.
    recorded.move(300, 310);

    // The schedule button opens the drawer shown last, the tabs switch.
    window->OnScheduleButton();
    // The recorded drawer was already on screen, so the button must leave it open rather than
    // toggle it away.
    EXPECT_TRUE(recorded.isVisible());
    recorded.ScheduledTab().click();
    EXPECT_FALSE(recorded.isVisible());
    EXPECT_EQ(schedule.pos(), QPoint(300, 310));
    recorded.RecordedTab().click(); // its own tab: nothing
    EXPECT_TRUE(schedule.isVisible());

    schedule.List().setColumnWidth(0, 123);
    schedule.List().setColumnWidth(7, 321);
    schedule.move(400, 420);
    window->OnExit();
    const WindowRect stored = store.GetRecWindowPosition();
    // The stored rectangle holds right and bottom edges, not a size, hence 400 plus the width and
    // 420 plus the height.
    EXPECT_EQ(stored, (WindowRect{400, 420, 400 + schedule.width(), 420 + schedule.height()}));
    EXPECT_EQ(store.GetColumnWidth(0), 123);
    EXPECT_EQ(store.GetColumnWidth(7), 321);
    // Column 1 was never resized, so it still reports 100 after the other widths are stored.
    EXPECT_EQ(store.GetColumnWidth(1), 100);
}

TEST_F(ScheduleDrawerTest, ListsInStartOrderSortsOnceByItsThreeColumnsAndRefreshRestoresTheOrder)
{
    // Added out of order on purpose: b starts at 19:30, C at 20:30 and a at 19:00, so the list
    // must show a, b, C.
    Add("b", kFriday1830 + 3600, 30);
    Add("C", kFriday1830 + 7200, 15);
    Add("a", kFriday1830 + 1800, 60);
    CScheduleDrawer& schedule = ShowSchedule();
    QTreeWidget& list = schedule.List();
    ASSERT_EQ(Column(list, 0), (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(list.topLevelItem(0)->text(1), "Fri, 01/08 @ 07:00 PM");
    EXPECT_EQ(list.topLevelItem(0)->text(2), "60 min");
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"Yes", "Yes", "Yes"}));
    EXPECT_EQ(Column(list, 5), (std::vector<std::string>{"No", "No", "No"}));
    // The target file name is built from the event's name and start, here Friday 01/08 at 19:00.
    EXPECT_EQ(list.topLevelItem(0)->text(7).toStdString(), home / "Music/a_Fri_01_08_19_00.wav");
    EXPECT_EQ(list.columnWidth(3), 150);

    emit list.header()->sectionClicked(0);
    // Upper case sorts before lower case in a byte comparison, so C comes ahead of a.
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"C", "a", "b"})); // byte-wise
    emit list.header()->sectionClicked(2);                                 // "Length" does not sort
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"C", "a", "b"}));
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"a", "b", "C"}));
    // Sorting by name first makes the check on Refresh meaningful, since the rows are then out of
    // start order and only a rebuild from the scheduler puts them back.
    emit list.header()->sectionClicked(0);
    schedule.Refresh();
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"a", "b", "C"}));
}

TEST_F(ScheduleDrawerTest, AddNamesOnlyTheFirstOverlapAndNoReopensTheDialogWithTheEnteredValues)
{
    // Early runs 19:30 to 20:30 and Late 19:35 to 20:35. Show, entered below as 19:31 to 20:01,
    // overlaps both, yet the question names only Early.
    Add("Early", kFriday1830 + 3600, 60);
    Add("Late", kFriday1830 + 3900, 60);
    CScheduleDrawer& schedule = ShowSchedule();
    edits.push_back(Enter("Show", kFriday1830 + 3660, 30));
    // This second edit is used by the reopened dialog. It changes nothing, so the same overlap is
    // asked about again and the Yes then adds the event.
    edits.push_back(KeepAsShown());
    prompter.messageAnswers = {MessageAnswer::No, MessageAnswer::Yes};
    schedule.OnAdd();

    ASSERT_EQ(namesShown.size(), 2u);
    EXPECT_EQ(namesShown[1], "Show"); // reopened on what was entered
    ASSERT_EQ(prompter.messages.size(), 2u);
    for (const auto& message : prompter.messages) {
        EXPECT_EQ(message.text, OverlapText("Show", "Early"));
        EXPECT_EQ(message.caption, "Warning");
        EXPECT_EQ(message.buttons, MessageButtons::YesNo);
        EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Early", "Show", "Late"}));
    EXPECT_EQ(Column(schedule.List(), 0), Names());

    // Saved: a new scheduler reading the file finds the event.
    CUiState reread;
    reread.Load(home / "Schedule.ini");
    CScheduler other(host, clock);
    other.LoadSchedule(&reread);
    EXPECT_EQ(other.GetEventCount(), 3u);

    // Cancel, and an event that is already over, add nothing.
    schedule.OnAdd();
    // This event ran from 16:30 to 17:00, so it is refused although the dialog was accepted.
    edits.push_back(Enter("Past", kFriday1830 - 7200, 30));
    schedule.OnAdd();
    EXPECT_EQ(scheduler->GetEventCount(), 3u);
}

TEST_F(ScheduleDrawerTest, EditAnsweredNoThenCancelledKeepsTheEarlierValuesAndYesResorts)
{
    Add("Early", kFriday1830 + 3600, 60);
    CSchedEvent* other = Add("Other", kFriday1830 + 7200, 30);
    CScheduleDrawer& schedule = ShowSchedule();
    // Row 1 is Other, because Early starts an hour before it.
    Select(schedule.List(), {1});
    edits.push_back(Enter("Moved", kFriday1830 + 3660, 30));
    prompter.messageAnswers = {MessageAnswer::No};
    schedule.OnEdit(); // No, then Cancel in the reopened dialog
    EXPECT_EQ(namesShown, (std::vector<std::string>{"Other", "Moved"}));
    EXPECT_EQ(prompter.messages.at(0).text, OverlapText("Moved", "Early"));
    // The edit must not touch the stored event until the overlap is settled, so after No and
    // Cancel both name and start are as before.
    EXPECT_EQ(other->name, "Other");
    EXPECT_EQ(other->start, kFriday1830 + 7200);

    // First runs 19:00 to 19:30 and ends just as Early starts. It goes through with no answer
    // queued, and its earlier start moves it to the top.
    edits.push_back(Enter("First", kFriday1830 + 1800, 30));
    Select(schedule.List(), {1});
    emit schedule.List().itemDoubleClicked(schedule.List().topLevelItem(1), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Early"}));
    EXPECT_EQ(Column(schedule.List(), 0), Names());

    schedule.List().clearSelection();
    schedule.OnEdit(); // nothing selected: no dialog
    // The three dialogs so far are Other, its reopening as Moved, and the one from the double
    // click.
    EXPECT_EQ(namesShown.size(), 3u);
}

TEST_F(ScheduleDrawerTest, RemoveStopsTheRunningEventAndARunningDailyEventMovesToTomorrow)
{
    Add("Later", kFriday1830 + 3600, 30);
    Add("Now", kFriday1830, 30); // in progress: starts at once
    ASSERT_TRUE(scheduler->IsRunning());
    CScheduleDrawer& schedule = ShowSchedule();
    schedule.List().clearSelection();
    schedule.OnRemove(); // nothing selected: the running event stops
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_FALSE(controller->IsRecording());
    // A one-time event is gone once it is stopped, which leaves only the waiting one.
    EXPECT_EQ(Names(), std::vector<std::string>{"Later"});
    EXPECT_EQ(Column(schedule.List(), 0), Names());

    CSchedEvent* daily = Add("Daily", kFriday1830, 30, kDaily);
    ASSERT_EQ(scheduler->GetRunningEvent(), daily);
    // Daily was added behind the drawer's back, so the rows must be rebuilt before row 0 can be
    // selected.
    schedule.Refresh();
    Select(schedule.List(), {0});
    schedule.OnRemove();
    EXPECT_FALSE(scheduler->IsRunning());
    // A repeating event is not deleted. The same object stays in the scheduler with its start one
    // day, 86400 seconds, later, which puts it behind Later.
    ASSERT_EQ(scheduler->FindEvent(daily->GetId()), daily);
    EXPECT_EQ(daily->start, kFriday1830 + 86400);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Later", "Daily"}));

    // The Delete key removes a waiting event.
    Select(schedule.List(), {0});
    QTest::keyClick(&schedule.List(), Qt::Key_Delete);
    EXPECT_EQ(Names(), std::vector<std::string>{"Daily"});
}

TEST_F(ScheduleDrawerTest, ContextMenuReschedulesARepeatingEventAndCancelsTheRunningOne)
{
    CSchedEvent* weekly = Add("Weekly", kFriday1830 + 3600, 30, kWeekly);
    Add("Now", kFriday1830, 30);
    CScheduleDrawer& schedule = ShowSchedule();
    // Row 0 is the running event at 18:30 and row 1 is Weekly at 19:30.
    Select(schedule.List(), {1});
    schedule.OnReschedule();
    // One weekly step is 7 * 86400 = 604800 seconds. The running event is left alone.
    EXPECT_EQ(weekly->start, kFriday1830 + 3600 + 7 * 86400);
    EXPECT_EQ(Column(schedule.List(), 0), (std::vector<std::string>{"Now", "Weekly"}));

    // Cancelling goes for the running event, not for the weekly one rescheduled above, which stays
    // in the list.
    schedule.OnCancelEvent();
    EXPECT_FALSE(scheduler->IsRunning());
    EXPECT_EQ(Column(schedule.List(), 0), std::vector<std::string>{"Weekly"});
    schedule.OnCancelEvent(); // nothing runs: nothing happens
    EXPECT_EQ(scheduler->GetEventCount(), 1u);
}

} // namespace
} // namespace korvo
