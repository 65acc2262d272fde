// The SchedEvent/RecordedEvent line format and the schedule's load and save
// through a real Schedule.ini in a temporary folder.

#include "platform/Clock.h"
#include "schedule/Scheduler.h"
#include "settings/UiState.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Splits at line feeds and drops the carriage return before them, so that the \r\n of the file
// does not get into comparisons. Empty lines are kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Returns the values in file order, without the key: "SchedEvent: (...)" gives "(...)". The key
// has to stand at the start of the line, so the same word inside a value does not count.
std::vector<std::string> LinesWithKey(const std::string& text, const std::string& key)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(text)) {
        if (line.rfind(key + ": ", 0) == 0)
            out.push_back(line.substr(key.size() + 2));
    }
    return out;
}

// The expected text fixes the order of the items: after the name and start come the unused -1, the
// duration 30, the preset 3 and the recurrence 1, then the band and frequency.
TEST(ScheduleLineTest, WritesTheDocumentedLine)
{
    FakeScheduleHost host;
    CSchedEvent news(1100000000);
    news.name = "News";
    news.recurrence = kDaily;
    news.duration = 30;
    news.presetIndex = 3;
    news.band = kBandFM;
    news.frequency = 90500;
    EXPECT_EQ(news.FormatLine(host), "(\"News\", 1100000000, -1, 30, 3, 1, FM, 90500, 0, 1, \" 96 kbps, 44 "
                                     "kHz, stereo CBR\", 0, 0, \"\")");
    // Formatting a line can change the event: one without a format gets the host's default and
    // keeps it.
    EXPECT_EQ(news.format, &host.wma); // the default format was taken in
}

// The name and the location contain a colon, parentheses and a comma, which also have a meaning in
// the file, so this shows that quoted text is read as one piece.
TEST(ScheduleLineTest, RoundTripsEveryField)
{
    FakeScheduleHost host;
    CSchedEvent e(4102444800); // 2100: past 32-bit time
    e.name = "Jazz: late (live)";
    e.reserved = 7;
    e.duration = 95;
    e.recurrence = kMonthly;
    e.band = kBandAM;
    e.frequency = 1008;
    e.presetIndex = 12;
    e.mute = true;
    e.record = false;
    e.format = &host.wav;
    e.broadcast = true;
    e.locationIndex = 3;
    e.location = "/home/me/Radio, shows/jazz.wav";

    CSchedEvent back;
    ASSERT_TRUE(back.ParseLine(e.FormatLine(host), host));
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(back.start, e.start);
    EXPECT_EQ(back.reserved, 7);
    EXPECT_EQ(back.duration, 95);
    EXPECT_EQ(back.recurrence, kMonthly);
    EXPECT_EQ(back.band, kBandAM);
    EXPECT_EQ(back.frequency, 1008);
    EXPECT_EQ(back.presetIndex, 12);
    EXPECT_TRUE(back.mute);
    EXPECT_FALSE(back.record);
    // The line holds the format's description; reading looks it up at the host again and so
    // arrives at the same object.
    EXPECT_EQ(back.format, &host.wav);
    EXPECT_TRUE(back.broadcast);
    EXPECT_EQ(back.locationIndex, 3);
    EXPECT_EQ(back.location, e.location);
}

// Bands are read in either letter case, and an unknown one becomes FM. Format descriptions must
// match exactly, so "wav format" leaves the format null without failing the line. A fifteenth item
// is ignored.
TEST(ScheduleLineTest, ReadsValuesAsTheFileMayHoldThem)
{
    FakeScheduleHost host;
    struct Case {
        const char* value;
        bool ok;
        Band band;
        const CodecFormat* format;
    } cases[] = {
        {"(\"a\", 1, -1, 30, -1, 0, am, 1000, 0, 1, \"WAV Format\", 0, 0, \"\")", true, kBandAM, &host.wav},
        {"(\"a\", 1, -1, 30, -1, 0, Sw, 1000, 0, 1, \"wav format\", 0, 0, \"\")", true, kBandSW, nullptr},
        {"(\"a\", 1, -1, 30, -1, 0, XX, 1000, 0, 1, \"\", 0, 0, \"\", \"extra\")", true, kBandFM, nullptr},
        // 13 items: the location is missing.
        {"(\"a\", 1, -1, 30, -1, 0, AM, 1000, 0, 1, \"WAV Format\", 0, 0)", false, kBandAM, &host.wav},
        {"not a list", false, kBandFM, nullptr},
    };
    for (const Case& c : cases) {
        CSchedEvent e;
        EXPECT_EQ(e.ParseLine(c.value, host), c.ok) << c.value;
        // Checked for refused lines too: the one with 13 items has already set its band and format
        // by the time it fails. After a false result an event may therefore be partly filled.
        EXPECT_EQ(e.band, c.band) << c.value;
        EXPECT_EQ(e.format, c.format) << c.value;
    }
}

// A hand-edited or damaged line: values the program cannot use are mended,
// a start it cannot compute with loses the line.
TEST(ScheduleLineTest, StoredValuesOutsideTheirRangeAreMendedOrRefused)
{
    FakeScheduleHost host;
    // Durations are held between 0 and 10080 minutes, which is 7 days of 1440. A frequency outside
    // its band is replaced by 90500 on FM or 580 on AM, while 1710 on AM is still accepted. Starts
    // run from 0 to 253402300799, the last second of the year 9999 in UTC; one second more loses
    // the line.
    struct Case {
        const char* start;
        const char* duration;
        const char* band;
        const char* frequency;
        bool ok;
        std::int32_t readDuration;
        std::int32_t readFrequency;
    } cases[] = {
        {"1100000000", "2147483647", "FM", "90500", true, 10080, 90500},
        {"1100000000", "10080", "FM", "107900", true, 10080, 107900},
        {"1100000000", "-5", "FM", "87900", true, 0, 87900},
        {"1100000000", "30", "FM", "0", true, 30, 90500},
        {"1100000000", "30", "AM", "87500", true, 30, 580},
        {"1100000000", "30", "AM", "1710", true, 30, 1710},
        {"0", "30", "AM", "530", true, 30, 530},
        {"253402300799", "30", "FM", "90500", true, 30, 90500},
        {"253402300800", "30", "FM", "90500", false, 0, 0},
        {"-1", "30", "FM", "90500", false, 0, 0},
        {"-9223372036854775808", "30", "FM", "90500", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string value = std::string("(\"a\", ") + c.start + ", -1, " + c.duration + ", -1, 1, " +
                                  c.band + ", " + c.frequency + ", 0, 1, \"WAV Format\", 0, 0, \"\")";
        CSchedEvent e;
        ASSERT_EQ(e.ParseLine(value, host), c.ok) << value;
        // For a refused line the expected duration and frequency are mere fillers, so they are not
        // compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(e.duration, c.readDuration) << value;
        EXPECT_EQ(e.frequency, c.readFrequency) << value;
    }
}

// Double quotes enclose the texts in the line, so those inside a text are written as single
// quotes. The text does not come back as it was, but the items after it stay readable.
TEST(ScheduleLineTest, DoubleQuotesInTextsDoNotBreakTheLine)
{
    FakeScheduleHost host;
    // The event has no format of its own, so this description is written as the default and brings
    // quotes into a third text.
    host.wma.description = "a \"special\" format";
    CSchedEvent e(1700000000);
    e.name = "The \"Best\" of";
    e.location = "/music/\"quoted\"";
    const std::string line = e.FormatLine(host);

    CSchedEvent back;
    ASSERT_TRUE(back.ParseLine(line, host)) << line;
    EXPECT_EQ(back.name, "The 'Best' of");
    EXPECT_EQ(back.location, "/music/'quoted'");
    EXPECT_EQ(back.start, 1700000000);
}

class ScheduleFileTest : public ::testing::Test {
protected:
    // Reads the file into a new store and destroys the old one. A scheduler keeps using the store
    // it was loaded from, even in its destructor, so it has to be gone before this is called
    // again.
    void LoadStore()
    {
        store = std::make_unique<CUiState>();
        ASSERT_EQ(store->Load(path), S_OK);
    }
    // Builds the value of an event line on FM 98700 lasting 30 minutes. With `items` other than 14
    // the location is left out, which makes a line of 13 items that cannot be read.
    std::string Line(const std::string& name, std::int64_t start, int recurrence = 0, int items = 14)
    {
        std::ostringstream s;
        s << "(\"" << name << "\", " << start << ", -1, 30, -1, " << recurrence
          << ", FM, 98700, 0, 0, \"WAV Format\", 0, 0";
        if (items == 14)
            s << ", \"\"";
        s << ")";
        return s.str();
    }
    // Walks the events in the scheduler's own order, earliest start first.
    std::vector<std::string> Names(const CScheduler& s) const
    {
        std::vector<std::string> names;
        for (CSchedEvent* e = s.GetFirstEvent(); e; e = s.GetNextEvent(e))
            names.push_back(e->name);
        return names;
    }

    TempDir dir;
    std::string path = dir / "Schedule.ini";
    FakeClock clock{1700000000};
    FakeScheduleHost host;
    // A member of the fixture, so it outlives the schedulers that the tests create as local
    // variables.
    std::unique_ptr<CUiState> store;
};

TEST_F(ScheduleFileTest, SkipsShortLinesAndDropsPastOneOffEvents)
{
    const std::int64_t now = clock.now();
    // The starts lie an hour ahead, two hours ahead in the short line, a day back, and a day and
    // an hour back for the daily event.
    WriteFile(path, "SchedEvent: " + Line("kept", now + 3600) + "\r\n" +
                        "SchedEvent: " + Line("short", now + 7200, 0, 13) + "\r\n" +
                        "SchedEvent: " + Line("past", now - 86400) + "\r\n" +
                        "SchedEvent: " + Line("daily", now - 86400 - 3600, kDaily) + "\r\n");
    LoadStore();
    {
        CScheduler scheduler(host, clock);
        EXPECT_TRUE(scheduler.LoadSchedule(store.get()));
        EXPECT_EQ(Names(scheduler), (std::vector<std::string>{"kept", "daily"}));
        // The daily event was 25 hours in the past. One day on it would still be an hour too
        // early, so it moves two days, to 23 hours from now.
        EXPECT_EQ(scheduler.GetNextEvent(scheduler.GetFirstEvent())->start, now + 86400 - 3600);
        EXPECT_EQ(scheduler.SaveSchedule(), S_OK);
    }
    const std::string text = ReadFile(path);
    const auto events = LinesWithKey(text, "SchedEvent");
    ASSERT_EQ(events.size(), 2u);
    // The file has the opposite order to memory: the daily event is 23 hours away and comes before
    // the one an hour away.
    EXPECT_NE(events[0].find("\"daily\""), std::string::npos); // latest first
    EXPECT_NE(events[1].find("\"kept\""), std::string::npos);
    EXPECT_EQ(text.find("past"), std::string::npos);
    EXPECT_EQ(text.find("short"), std::string::npos);
    EXPECT_NE(text.find("ColumnWidths: "), std::string::npos); // window state survives
}

// A line that cannot be read is gone with the next save; the file as the
// user left it stays beside it. Lines dropped by design (a past one-off
// event) leave no copy.
TEST_F(ScheduleFileTest, ADamagedLineLeavesTheOriginalFileBesideIt)
{
    const std::int64_t now = clock.now();
    const std::string kept = "SchedEvent: " + Line("kept", now + 3600) + "\r\n";
    const struct {
        const char* what;
        std::string text;
        bool copied;
    } cases[] = {
        {"short event", kept + "SchedEvent: " + Line("short", now + 7200, 0, 13) + "\r\n", true},
        {"start out of range", kept + "SchedEvent: (\"far\", 999999999999999, -1, 30)\r\n", true},
        {"damaged record", kept + "RecordedEvent: (\"rec\", 17)\r\n", true},
        {"past one-off", kept + "SchedEvent: " + Line("past", now - 86400) + "\r\n", false},
    };
    for (const auto& c : cases) {
        // Removes the copy left by the previous case; otherwise the check for its existence would
        // prove nothing.
        std::filesystem::remove(CIniFile::BackupPath(path));
        WriteFile(path, c.text);
        LoadStore();
        CScheduler scheduler(host, clock);
        scheduler.LoadSchedule(store.get());
        EXPECT_EQ(Names(scheduler), std::vector<std::string>{"kept"}) << c.what;
        ASSERT_EQ(scheduler.SaveSchedule(), S_OK) << c.what;
        EXPECT_EQ(std::filesystem::exists(CIniFile::BackupPath(path)), c.copied) << c.what;
        if (c.copied) {
            // The copy holds the original text byte for byte, with the damaged line still in it.
            EXPECT_EQ(ReadFile(CIniFile::BackupPath(path)), c.text) << c.what;
        }
        // Once copied, later saves leave the copy alone.
        WriteFile(CIniFile::BackupPath(path), "older copy");
        // For the case that made no copy, this shows that a save does not touch a file already
        // standing at that path.
        ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
        EXPECT_EQ(ReadFile(CIniFile::BackupPath(path)), "older copy") << c.what;
    }
}

// The window setting in the same file has to survive a save that leaves no event lines.
TEST_F(ScheduleFileTest, OnlyAPastOneOffEventLeavesAnEmptySchedule)
{
    WriteFile(path, "SchedEvent: " + Line("past", clock.now() - 7200) + "\r\nLargeGUI: 1\r\n");
    LoadStore();
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(store.get());
    EXPECT_EQ(scheduler.GetFirstEvent(), nullptr);
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    EXPECT_EQ(ReadFile(path).find("SchedEvent"), std::string::npos);
    EXPECT_TRUE(store->GetLargeGUI());
}

// Events are saved latest first but held earliest first, so loading has to turn equal starts round
// as well. Otherwise "one", "two", "three" would come back as "three", "two", "one".
TEST_F(ScheduleFileTest, EqualStartsKeepTheirOrderOverTwoSaveAndLoadCycles)
{
    const std::int64_t t = clock.now() + 3600;
    LoadStore(); // a fresh file with the defaults
    {
        CScheduler scheduler(host, clock);
        scheduler.LoadSchedule(store.get());
        for (const char* name : {"one", "two", "three"}) {
            auto e = std::make_unique<CSchedEvent>(t);
            e->name = name;
            scheduler.AddEvent(std::move(e));
        }
        // Added last but starting a minute earlier, so it has to be sorted to the front and not
        // appended.
        auto early = std::make_unique<CSchedEvent>(t - 60);
        early->name = "early";
        scheduler.AddEvent(std::move(early));
        ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    }
    // Both loads are checked, because an order that flipped with each cycle would look right again
    // after the second.
    for (int cycle = 0; cycle < 2; ++cycle) {
        LoadStore();
        CScheduler scheduler(host, clock);
        scheduler.LoadSchedule(store.get());
        EXPECT_EQ(Names(scheduler), (std::vector<std::string>{"early", "one", "two", "three"})) << cycle;
        ASSERT_EQ(scheduler.SaveSchedule(), S_OK);
    }
}

TEST_F(ScheduleFileTest, SavesRecordedLinesFirstThenEventsLatestFirst)
{
    host.musicFolder = dir.path();
    LoadStore();
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(store.get());
    for (int i = 0; i < 2; ++i) {
        // The events lie one and two hours ahead and the records one and two hours back. The
        // latest start is thus event1 among the events but record0 among the records.
        auto e = std::make_unique<CSchedEvent>(clock.now() + 3600 * (i + 1));
        e->name = "event" + std::to_string(i);
        scheduler.AddEvent(std::move(e));
        auto r = std::make_unique<CSchedEvent>(clock.now() - 3600 * (i + 1));
        r->name = "record" + std::to_string(i);
        scheduler.GetRecordedList().Add(std::move(r));
    }
    ASSERT_EQ(scheduler.SaveSchedule(), S_OK);

    std::vector<std::string> keys;
    // Cuts each line at its first colon, leaving the key; the settings that follow the schedule
    // lines are not looked at.
    for (const std::string& line : Lines(ReadFile(path)))
        keys.push_back(line.substr(0, line.find(':')));
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 4)),
              (std::vector<std::string>{"RecordedEvent", "RecordedEvent", "SchedEvent", "SchedEvent"}));
    const auto recorded = LinesWithKey(ReadFile(path), "RecordedEvent");
    EXPECT_NE(recorded[0].find("record0"), std::string::npos); // last recorded (latest start) first
    const auto events = LinesWithKey(ReadFile(path), "SchedEvent");
    EXPECT_NE(events[0].find("event1"), std::string::npos);
}

TEST_F(ScheduleFileTest, SaveFailureIsReturnedAndKeepsTheSchedule)
{
    LoadStore();
    CScheduler scheduler(host, clock);
    scheduler.LoadSchedule(store.get());
    scheduler.AddEvent(std::make_unique<CSchedEvent>(clock.now() + 600));
    // Points the store at a folder that does not exist. The scheduler holds the same store, so its
    // next save goes there and fails.
    store->Load(dir / "missing-folder/Schedule.ini");
    EXPECT_LT(scheduler.SaveSchedule(), 0);
    // The event is still in memory after the failure, so a later save can write it.
    EXPECT_EQ(scheduler.GetEventCount(), 1u);
    store->Load(path); // lets the destructor's save succeed
}

// Without LoadSchedule the scheduler has no store to write to, and saving then counts as success
// and not as an error.
TEST(ScheduleWithoutStoreTest, SaveDoesNothing)
{
    FakeClock clock{1700000000};
    FakeScheduleHost host;
    CScheduler scheduler(host, clock);
    EXPECT_EQ(scheduler.SaveSchedule(), S_OK);
}

} // namespace
} // namespace korvo
