#include <algorithm>
// Running events on the fake clock against a fake controller: tuning,
// recording paths, the minute count, the recorded list and the radio put
// back afterwards; plus the recorded list's own load and removal.

#include "platform/Clock.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::LocalTime;
using test::NotificationLog;
using test::ReadFile;
using test::ScopedTimeZone;
using test::TempDir;
using test::WriteFile;
using Codes = std::vector<std::uint16_t>;

class ScheduleRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.musicFolder = music.path();
        host.createFiles = true;
        host.band = kBandFM;
        host.frequency = 98700;
        host.muted = true;
        scheduler.Attach(&events);
        scheduler.GetRecordedList().Attach(&records);
    }
    void TearDown() override
    {
        scheduler.GetRecordedList().Detach(&records);
        scheduler.Detach(&events);
    }
    // Jazz on AM 1008 kHz, Friday 7 January 2022, 18:30, recorded as WMA.
    CSchedEvent* AddJazz(int duration = 3, std::int64_t start = LocalTime(2022, 1, 7, 18, 30))
    {
        auto e = std::make_unique<CSchedEvent>(start);
        e->name = "Jazz";
        e->duration = duration;
        e->band = kBandAM;
        e->frequency = 1008;
        e->format = &host.wma;
        CSchedEvent* raw = e.get();
        EXPECT_TRUE(scheduler.AddEvent(std::move(e)));
        return raw;
    }
    // Ticks one second after each full minute, as the main window's timer does.
    void TickAt(std::int64_t t)
    {
        clock.set(t);
        scheduler.Tick();
    }
    std::string JazzPath() const { return music / "Jazz_Fri_01_07_18_30.wma"; }

    ScopedTimeZone tz{"Europe/Berlin"};
    TempDir music;
    FakeClock clock{LocalTime(2022, 1, 7, 18, 0)};
    FakeScheduleHost host;
    CScheduler scheduler{host, clock};
    NotificationLog events;
    NotificationLog records;
};

TEST_F(ScheduleRunTest, AnEventDueNowTunesRecordsAndPutsTheRadioBack)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    CSchedEvent* jazz = AddJazz(3);
    const std::int32_t id = jazz->GetId();

    TickAt(start - 59); // 18:29:01, not yet due
    EXPECT_FALSE(scheduler.IsRunning());

    TickAt(start + 1);
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetElapsedMinutes(), 0);
    EXPECT_EQ(events.seen, (std::vector<std::pair<std::uint16_t, std::int32_t>>{{3001, id}, {3002, id}}));
    EXPECT_EQ(events.names.front(), "SchedulerEvent");
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"SaveRadioState", "SetBand 4", "SetFrequency 1008", "Tune",
                                        "StartRecording " + JazzPath() + " | 96 kbps, 44 kHz, stereo CBR| 0",
                                        "SetMute 0"}));
    EXPECT_EQ(host.attributes["Author"], "Korvo");
    EXPECT_EQ(host.attributes["Title"], "Jazz  (1008 AM)");
    EXPECT_EQ(host.attributes["Description"], "Event: Jazz,  (1008 AM),   Fri, 01/07 @ 06:30 PM");
    EXPECT_EQ(host.tuned, std::make_pair(kBandAM, 1008));

    TickAt(start + 61);
    TickAt(start + 121);
    EXPECT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetElapsedMinutes(), 2);
    TickAt(start + 181); // the third tick after the start ends a 3-minute event
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetElapsedMinutes(), -1);
    EXPECT_EQ(events.Codes(), (Codes{3001, 3002, 3003}));
    EXPECT_EQ(events.seen.back().second, 0);
    EXPECT_TRUE(host.Logged("EndRecording 0"));

    // The one-off event is gone; its recording is in the list.
    EXPECT_EQ(scheduler.GetFirstEvent(), nullptr);
    CSchedEvent* record = scheduler.GetRecordedList().GetFirstRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(records.seen, (std::vector<std::pair<std::uint16_t, std::int32_t>>{{4001, record->GetId()}}));
    EXPECT_EQ(scheduler.GetLastRecorded(), record);
    EXPECT_EQ(record->location, JazzPath());
    EXPECT_EQ(record->duration, 3);
    EXPECT_EQ(record->name, "Jazz");

    // Band, frequency and mute as before the event.
    EXPECT_EQ(host.band, kBandFM);
    EXPECT_EQ(host.frequency, 98700);
    EXPECT_EQ(host.tuned, std::make_pair(kBandFM, 98700));
    EXPECT_TRUE(host.muted);
}

TEST_F(ScheduleRunTest, AnEventFoundLateStartsWithItsElapsedMinutesAndStopsOnTime)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    AddJazz(3);
    TickAt(start + 90);
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetElapsedMinutes(), 1);
    TickAt(start + 150);
    EXPECT_TRUE(scheduler.IsRunning());
    TickAt(start + 210);
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(events.Codes(), (Codes{3001, 3002, 3003}));
}

TEST_F(ScheduleRunTest, AnEventWhoseTimeHasPassedIsReportedAsMissedWithoutTuning)
{
    host.connected = false; // found in progress but not started
    clock.set(LocalTime(2022, 1, 7, 18, 31));
    AddJazz(3);
    TickAt(LocalTime(2022, 1, 7, 19, 0, 1)); // woke from sleep
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(events.Codes(), (Codes{3006, 3003}));
    ASSERT_EQ(scheduler.GetMissedEvents().size(), 1u);
    EXPECT_EQ(scheduler.FindMissed(events.seen.front().second), scheduler.GetMissedEvents().front().get());
    EXPECT_EQ(scheduler.GetMissedEvents().front()->name, "Jazz");
    EXPECT_EQ(scheduler.GetFirstEvent(), nullptr) << "a one-off event is over";
    EXPECT_FALSE(host.Logged("SetBand 4"));
    EXPECT_FALSE(host.Logged("Open"));
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord(), nullptr) << "nothing was recorded";
    EXPECT_EQ(records.Codes(), Codes{});
}

// The program died during an event and was started again while the event
// is still due: the part recorded before is kept under its name, the rest
// goes to a name of its own, and the record names that file.
TEST_F(ScheduleRunTest, AnEventRestartedOverAnEarlierPartKeepsThatPart)
{
    WriteFile(JazzPath(), "earlier part");
    AddJazz(3);
    TickAt(LocalTime(2022, 1, 7, 18, 31, 1));
    ASSERT_TRUE(scheduler.IsRunning());
    const std::string second = music / "Jazz_Fri_01_07_18_30_2.wma";
    EXPECT_TRUE(host.Logged("StartRecording " + second + " | 96 kbps, 44 kHz, stereo CBR| 0"));
    EXPECT_EQ(ReadFile(JazzPath()), "earlier part");
    scheduler.StopCurrent();
    const CSchedEvent* record = scheduler.GetRecordedList().GetFirstRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->location, second);
    EXPECT_EQ(scheduler.GetRecordedList().GetNextRecord(record), nullptr);
}

// A missed event is kept in Schedule.ini for a week, so that korvoctl
// schedule list can show it.
TEST_F(ScheduleRunTest, MissedEventsAreKeptForAWeek)
{
    TempDir dir;
    CUiState store;
    store.Load(dir / "Schedule.ini");
    host.connected = false;
    {
        CScheduler saving(host, clock);
        saving.LoadSchedule(&store);
        auto e = std::make_unique<CSchedEvent>(LocalTime(2022, 1, 7, 18, 30));
        e->name = "Jazz";
        e->duration = 3;
        saving.AddEvent(std::move(e));
        clock.set(LocalTime(2022, 1, 7, 19, 0, 1));
        saving.Tick();
        ASSERT_EQ(saving.SaveSchedule(), S_OK);
    }
    CScheduler reloaded(host, clock);
    reloaded.LoadSchedule(&store);
    ASSERT_EQ(reloaded.GetMissedEvents().size(), 1u);
    EXPECT_EQ(reloaded.GetMissedEvents().front()->name, "Jazz");
    clock.set(LocalTime(2022, 1, 15, 19, 0));
    CScheduler weekLater(host, clock);
    weekLater.LoadSchedule(&store);
    EXPECT_TRUE(weekLater.GetMissedEvents().empty());
}

// The end is the start plus the duration on the wall clock: an event that
// began within a minute (added "now") records its full length, one that
// began late records to its scheduled end and tells what it missed.
TEST_F(ScheduleRunTest, AnEventEndsAtItsScheduledEndHoweverItBegan)
{
    const std::int64_t minute = LocalTime(2022, 1, 7, 18, 30);
    struct Case {
        const char* what;
        std::int64_t start;
        std::int64_t addedAt;
        int duration;
        std::int64_t missed;
    } cases[] = {
        {"added now at second 57", minute + 57, minute + 57, 1, 0},
        {"found 15 minutes late", minute, minute + 15 * 60 + 30, 60, 15 * 60 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(c.addedAt);
        AddJazz(c.duration, c.start);
        ASSERT_TRUE(scheduler.IsRunning());
        EXPECT_EQ(scheduler.GetMissedSeconds(), c.missed);
        const std::int64_t end = c.start + c.duration * 60;
        // Every tick before the end keeps it running, the first after ends it.
        for (std::int64_t tick = (c.addedAt / 60 + 1) * 60 + 1; tick < end; tick += 60) {
            TickAt(tick);
            ASSERT_TRUE(scheduler.IsRunning()) << tick - c.start;
        }
        TickAt((end / 60 + 1) * 60 + 1);
        EXPECT_FALSE(scheduler.IsRunning());
        const Codes codes = events.Codes();
        EXPECT_EQ(codes.back(), 3003);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 3004), 0) << "not cut short";
        events.seen.clear();
    }
}

// Asleep past ticks: the first tick after the wake-up finds where the wall
// clock is. A running event whose end passed is ended and filed; an event
// whose start passed starts at once and records to its scheduled end; one
// whose whole time passed is missed, and kept so that it can be shown.
TEST_F(ScheduleRunTest, AfterAWakeUpTheScheduleCatchesUp)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    AddJazz(10, start);
    auto news = std::make_unique<CSchedEvent>(start + 20 * 60);
    news->name = "News";
    news->duration = 5;
    news->frequency = 90500;
    news->record = false;
    scheduler.AddEvent(std::move(news));
    auto late = std::make_unique<CSchedEvent>(start + 30 * 60);
    late->name = "Late";
    late->duration = 30;
    late->frequency = 90500;
    late->format = &host.wav;
    scheduler.AddEvent(std::move(late));

    TickAt(start + 1);
    ASSERT_TRUE(scheduler.IsRunning());
    TickAt(start + 40 * 60 + 1); // asleep from 18:31 to 19:10
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetRunningEvent()->name, "Late");
    EXPECT_EQ(scheduler.GetMissedSeconds(), 10 * 60 + 1);
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord()->name, "Jazz") << "the part before the sleep";
    ASSERT_EQ(scheduler.GetMissedEvents().size(), 1u);
    EXPECT_EQ(scheduler.GetMissedEvents().front()->name, "News");
    const Codes codes = events.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3006), 1);
    TickAt(start + 59 * 60 + 1);
    EXPECT_TRUE(scheduler.IsRunning());
    TickAt(start + 60 * 60 + 1);
    EXPECT_FALSE(scheduler.IsRunning());
}

// A quit signal during an event files what was recorded and leaves the
// event where it is: the next start within its time goes on with it.
TEST_F(ScheduleRunTest, AnInterruptedEventFilesItsPartAndGoesOnLater)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    CSchedEvent* jazz = AddJazz(10);
    const std::int32_t id = jazz->GetId();
    TickAt(start + 1);
    TickAt(start + 61);
    TickAt(start + 121);
    scheduler.InterruptCurrent();
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(events.Codes(), (Codes{3001, 3002, 3004, 3003}));
    EXPECT_TRUE(host.Logged("RestoreRadioState"));
    const CSchedEvent* part = scheduler.GetRecordedList().GetFirstRecord();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->location, JazzPath());
    EXPECT_EQ(part->duration, 2);
    ASSERT_EQ(scheduler.GetFirstEvent(), scheduler.FindEvent(id)) << "the event stays";

    TickAt(start + 181); // the next start, still within its time
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_TRUE(host.Logged("StartRecording " + music / "Jazz_Fri_01_07_18_30_2.wma" +
                            " | 96 kbps, 44 kHz, stereo CBR| 0"));
    scheduler.StopCurrent();
    scheduler.InterruptCurrent(); // nothing runs: nothing happens
    EXPECT_EQ(scheduler.GetRecordedList().GetCount(), 2u);
}

// The engine ends the event's recording by itself (its writer failed: a
// full disk): the event ends there, cut short, with what it kept filed. A
// start that fails is not such an end, and neither is a listening event.
TEST_F(ScheduleRunTest, ARecordingTheEngineEndedEndsTheEventWithItsPartFiled)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    EXPECT_FALSE(scheduler.EndAfterRecordingFailed()) << "nothing runs";
    AddJazz(10);
    TickAt(start + 1);
    TickAt(start + 121);
    ASSERT_TRUE(scheduler.IsRecordingEvent());
    host.recording = false; // the writer gave up
    EXPECT_TRUE(scheduler.EndAfterRecordingFailed());
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(events.Codes(), (Codes{3001, 3002, 3004, 3003}));
    ASSERT_EQ(scheduler.GetRecordedList().GetCount(), 1u);
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord()->location, JazzPath());
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord()->duration, 2);
    EXPECT_EQ(scheduler.GetFirstEvent(), nullptr) << "a one-off event is done";

    auto listening = std::make_unique<CSchedEvent>(start + 3600);
    listening->name = "Talk";
    listening->duration = 5;
    listening->record = false;
    ASSERT_TRUE(scheduler.AddEvent(std::move(listening)));
    TickAt(start + 3601);
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_FALSE(scheduler.IsRecordingEvent());
    EXPECT_FALSE(scheduler.EndAfterRecordingFailed());
    EXPECT_TRUE(scheduler.IsRunning());
}

// A writer that failed before its first byte leaves an empty file: it is
// neither listed nor left behind.
TEST_F(ScheduleRunTest, AnEmptyRecordingIsNeitherFiledNorKept)
{
    host.createFiles = false;
    AddJazz(3);
    TickAt(LocalTime(2022, 1, 7, 18, 30, 1));
    ASSERT_TRUE(scheduler.IsRunning());
    WriteFile(JazzPath(), "");
    scheduler.StopCurrent();
    EXPECT_EQ(records.Codes(), Codes{});
    EXPECT_FALSE(std::filesystem::exists(JazzPath()));
}

TEST_F(ScheduleRunTest, BackToBackEventsChangeOverInOneTick)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    AddJazz(2);
    auto next = std::make_unique<CSchedEvent>(start + 120);
    next->name = "News";
    next->frequency = 90500;
    next->record = false;
    scheduler.AddEvent(std::move(next));

    TickAt(start + 1);
    TickAt(start + 61);
    events.seen.clear();
    TickAt(start + 121);
    ASSERT_TRUE(scheduler.IsRunning());
    EXPECT_EQ(scheduler.GetRunningEvent()->name, "News");
    EXPECT_EQ(scheduler.GetElapsedMinutes(), 0);
    EXPECT_EQ(events.Codes(), (Codes{3003, 3001, 3002}));
    EXPECT_EQ(host.tuned, std::make_pair(kBandFM, 90500));
    // The second event remembers the radio as the first left it.
    EXPECT_EQ(host.saved.frequency, 98700);
}

TEST_F(ScheduleRunTest, AFailedRecordingStartStopsTheEventAndFilesNothing)
{
    host.startResult = E_FAIL;
    WriteFile(JazzPath(), "an older file at the same path");
    AddJazz(3);
    TickAt(LocalTime(2022, 1, 7, 18, 30, 1));
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_EQ(events.Codes(), (Codes{3001, 3005, 3004, 3003}));
    EXPECT_FALSE(host.Logged("SetMute 0"));
    EXPECT_TRUE(host.Logged("RestoreRadioState"));
    EXPECT_EQ(records.Codes(), Codes{}) << "no file, no record";
    // The older file is kept: the attempt went to a name of its own.
    const std::string attempted = music / "Jazz_Fri_01_07_18_30_2.wma";
    EXPECT_EQ(scheduler.GetStartFailure(), "Unable to start recording into " + attempted + ".");
    EXPECT_EQ(ReadFile(JazzPath()), "an older file at the same path");
    EXPECT_EQ(scheduler.GetLastStartResult(), E_FAIL);
}

// A file that cannot be created is not attempted, and the failure says why.
TEST_F(ScheduleRunTest, ARecordingThatCannotBeCreatedSaysWhy)
{
    struct Case {
        const char* what;
        std::string name;
        int locationIndex;
        std::string location;
        std::string failure;
    } cases[] = {
        {"name too long", std::string(300, 'n'), 0, "", "The file name is too long (320 bytes, at most 255)"},
        {"folder missing", "Jazz", 3, music / "gone/take.wav",
         "The folder " + music / "gone" + " does not exist."},
        {"file in the folder's place", "Jazz", 3, music / "file/take.wav",
         music / "file" + " is not a folder."},
    };
    WriteFile(music / "file", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(LocalTime(2022, 1, 7, 18, 0));
        CSchedEvent* jazz = AddJazz(3);
        jazz->name = c.name;
        jazz->locationIndex = c.locationIndex;
        jazz->location = c.location;
        events.seen.clear();
        host.log.clear();
        TickAt(jazz->start + 1);
        EXPECT_FALSE(scheduler.IsRunning());
        EXPECT_EQ(events.Codes(), (Codes{3001, 3005, 3004, 3003}));
        EXPECT_EQ(scheduler.GetStartFailure().rfind(c.failure, 0), 0u) << scheduler.GetStartFailure();
        EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                                [](const std::string& l) { return l.rfind("StartRecording", 0) == 0; }),
                  0);
        EXPECT_EQ(records.Codes(), Codes{});
    }
}

// The timer may start an event up to five seconds ahead of its start; when
// that run ends at once (a failed start, a cancel), the event must not go
// back to its start, where the next round of the tick would start it again.
TEST_F(ScheduleRunTest, AnEventStartedAheadOfItsStartIsNotStartedAgainWhenItEndsAtOnce)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    struct Case {
        bool failStart;
        int recurrence;
        std::size_t eventsLeft;
    } cases[] = {{true, kNonRecurring, 0}, {false, kNonRecurring, 0}, {true, kDaily, 1}, {false, kWeekly, 1}};
    for (const auto& c : cases) {
        host.startResult = c.failStart ? E_FAIL : S_OK;
        CSchedEvent* jazz = AddJazz(3, start);
        jazz->recurrence = c.recurrence;
        const std::int32_t jazzId = jazz->GetId();
        TickAt(start - 3);
        if (!c.failStart) {
            ASSERT_TRUE(scheduler.IsRunning());
            scheduler.StopCurrent();
        }
        EXPECT_FALSE(scheduler.IsRunning());
        EXPECT_EQ(
            std::count(events.seen.begin(), events.seen.end(), std::make_pair(std::uint16_t{3001}, jazzId)),
            1)
            << "started again";
        ASSERT_EQ(scheduler.GetEventCount(), c.eventsLeft);
        if (c.eventsLeft) {
            EXPECT_GT(scheduler.GetFirstEvent()->start, start + 86000);
        }
        while (scheduler.GetFirstEvent())
            scheduler.DeleteEvent(scheduler.GetFirstEvent());
        events.seen.clear();
    }
}

TEST_F(ScheduleRunTest, CancellingARepeatingEventFilesThePartAndMovesItToTheNextDay)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    CSchedEvent* jazz = AddJazz(30);
    jazz->recurrence = kDaily;
    TickAt(start + 1);
    TickAt(start + 61);
    TickAt(start + 121);
    scheduler.StopCurrent();
    EXPECT_EQ(events.Codes(), (Codes{3001, 3002, 3004, 3003}));
    EXPECT_TRUE(host.Logged("EndRecording 1"));
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord()->duration, 2);
    ASSERT_EQ(scheduler.GetFirstEvent(), jazz);
    EXPECT_EQ(jazz->start, LocalTime(2022, 1, 8, 18, 30));
}

TEST_F(ScheduleRunTest, RecordsLiveAudioOpensTheRadioAndBroadcasts)
{
    host.connected = false;
    host.recordFromTimeShift = true;
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    auto e = std::make_unique<CSchedEvent>(start);
    e->name = "Live";
    e->record = false;
    e->broadcast = true;
    e->mute = true;
    e->duration = 1;
    scheduler.AddEvent(std::move(e));
    host.muted = false;

    TickAt(start + 1);
    EXPECT_LT(host.Position("Open"), host.Position("Tune"));
    EXPECT_TRUE(host.Logged("SetRecordFromTimeShift 0"));
    EXPECT_TRUE(host.Logged("StartBroadcast | 96 kbps, 44 kHz, stereo CBR|"));
    EXPECT_TRUE(host.muted);
    TickAt(start + 61);
    EXPECT_FALSE(scheduler.IsRunning());
    EXPECT_TRUE(host.recordFromTimeShift); // put back
    EXPECT_FALSE(host.muted);
    EXPECT_EQ(scheduler.GetRecordedList().GetFirstRecord(), nullptr); // nothing was recorded
}

TEST_F(ScheduleRunTest, ANameCannotSendTheRecordingElsewhere)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    struct Case {
        std::string name;
        std::string file;
    } cases[] = {
        {"../../etc/x", ".._.._etc_x_Fri_01_07_18_30.wma"},
        {"..", "___Fri_01_07_18_30.wma"},
        {".", "__Fri_01_07_18_30.wma"},
        {std::string("a\0b", 3), "a_b_Fri_01_07_18_30.wma"},
    };
    for (const Case& c : cases) {
        CSchedEvent e(start);
        e.name = c.name;
        e.format = &host.wma;
        EXPECT_EQ(e.GetRecordingPath(host), music / c.file) << c.name;
        EXPECT_EQ(e.name, c.name);
    }
    CSchedEvent nul(start);
    nul.name = std::string("a/\0b", 4);
    nul.format = &host.wav;
    EXPECT_EQ(nul.GetRecordingPath(host), music / "a__b_Fri_01_07_18_30.wav");
}

TEST_F(ScheduleRunTest, RecordingPathFollowsTheLocation)
{
    const std::int64_t start = LocalTime(2022, 1, 7, 18, 30);
    TempDir other;
    const std::string existing = other / "existing.wma";
    WriteFile(existing, "x");
    const std::string readOnly = other / "locked";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    const bool root = ::access(readOnly.c_str(), W_OK) == 0;

    // Where no usable folder is, there is no file (never one in the current
    // folder), and the problem is named.
    struct Case {
        const char* what;
        int index;
        std::string location;
        std::string expected;
        std::string problem;
    } cases[] = {
        {"music folder", 0, "", music / "Jazz_Fri_01_07_18_30.wma", ""},
        {"missing desktop folder", 1, "", "", "There is no folder for recording place 1."},
        {"chosen file ending in the extension", 3, other / "show.wma", other / "show.wma", ""},
        {"chosen file without it", 3, other / "show", other / "show.wma", ""},
        {"chosen folder", 3, other.path(), other / "Jazz_Fri_01_07_18_30.wma", ""},
        {"existing writable file", 0, existing, existing, ""},
        {"read-only folder", 3, readOnly, root ? readOnly + "/Jazz_Fri_01_07_18_30.wma" : "",
         root ? "" : "The folder " + readOnly + " is not writable."},
        {"no file chosen", 3, "", "", "No file was chosen to record into."},
        {"relative file", 3, "show.wma", "", "The recording place show.wma is not an absolute path."},
        {"unknown index", 7, "", "", "There is no folder for recording place 7."},
    };
    for (const Case& c : cases) {
        CSchedEvent e(start);
        e.name = "Jazz";
        e.format = &host.wma;
        e.locationIndex = c.index;
        e.location = c.location;
        EXPECT_EQ(e.GetRecordingPath(host), c.expected) << c.what;
        EXPECT_EQ(e.recordingPath, c.expected) << c.what;
        EXPECT_EQ(e.recordingProblem, c.problem) << c.what;
    }
    CSchedEvent noFormat(start);
    noFormat.name = "Jazz";
    EXPECT_EQ(noFormat.GetRecordingPath(host), music / "Jazz_Fri_01_07_18_30");
    // A relative music folder, or a file in its place, gives no file either.
    for (const std::string& folder : {std::string("Radio"), existing}) {
        host.musicFolder = folder;
        CSchedEvent e(start);
        e.name = "Jazz";
        EXPECT_EQ(e.GetRecordingPath(host), "") << folder;
        EXPECT_FALSE(e.recordingProblem.empty()) << folder;
    }
}

class RecordedListTest : public ScheduleRunTest {
protected:
    std::string RecordLine(const std::string& name, const std::string& location)
    {
        return "RecordedEvent: (\"" + name +
               "\", 1641576600, -1, 30, -1, 0, FM, 98700, 0, 1, \"WAV Format\", 0, 3, \"" + location +
               "\")\r\n";
    }
    TempDir data;
    std::string path = data / "Schedule.ini";
};

TEST_F(RecordedListTest, ARecordWhoseFileVanishedIsDroppedAtTheNextLoad)
{
    WriteFile(music / "kept.wav", "RIFF");
    WriteFile(music / "gone.wav", "RIFF");
    WriteFile(path, RecordLine("kept", music / "kept.wav") + RecordLine("gone", music / "gone.wav"));
    std::filesystem::remove(music / "gone.wav");

    CUiState store;
    ASSERT_EQ(store.Load(path), S_OK);
    {
        CScheduler loaded(host, clock);
        loaded.LoadSchedule(&store);
        CSchedEvent* r = loaded.GetRecordedList().GetFirstRecord();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, "kept");
        EXPECT_EQ(r->location, music / "kept.wav");
        EXPECT_EQ(loaded.GetRecordedList().GetNextRecord(r), nullptr);
        ASSERT_EQ(loaded.SaveSchedule(), S_OK);
    }
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("kept.wav"), std::string::npos);
    EXPECT_EQ(text.find("gone.wav"), std::string::npos);
}

TEST_F(RecordedListTest, RemoveDeletesTheFileOnlyWhenAsked)
{
    WriteFile(music / "a.wav", "RIFF");
    WriteFile(music / "b.wav", "RIFF");
    WriteFile(path, RecordLine("a", music / "a.wav") + RecordLine("b", music / "b.wav"));
    CUiState store;
    ASSERT_EQ(store.Load(path), S_OK);
    CScheduler loaded(host, clock);
    loaded.LoadSchedule(&store);
    CRecordedList& list = loaded.GetRecordedList();
    ASSERT_EQ(list.GetCount(), 2u);

    // Observers can still read the record while hearing of its removal.
    struct Reader : CObserver {
        CRecordedList* list = nullptr;
        std::string name;
        void Update(CNotification* n) override
        {
            if (const CSchedEvent* r = list->FindRecord(static_cast<CRecordedNotification*>(n)->value))
                name = r->name;
        }
    } reader;
    reader.list = &list;
    list.Attach(&reader);

    CSchedEvent* a = list.GetFirstRecord();
    const std::string aName = a->name;
    const std::string aPath = a->location;
    list.Remove(a, true);
    EXPECT_EQ(reader.name, aName);
    EXPECT_FALSE(std::filesystem::exists(aPath));

    CSchedEvent* b = list.GetFirstRecord();
    const std::string bPath = b->location;
    list.Remove(b, false);
    EXPECT_TRUE(std::filesystem::exists(bPath));
    EXPECT_EQ(list.GetCount(), 0u);
    list.Detach(&reader);

    ASSERT_EQ(list.Save(), S_OK);
    EXPECT_EQ(ReadFile(path).find("RecordedEvent"), std::string::npos);
}

} // namespace
} // namespace korvo
