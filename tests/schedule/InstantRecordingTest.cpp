// The record button's recording on the fake clock against a fake controller:
// what it records and where, the unused-name rule, refusals, and the record
// it files with its rounded length.

#include "schedule/InstantRecording.h"

#include "platform/Clock.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "settings/Preferences.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::LocalTime;
using test::NotificationLog;
using test::ScopedTimeZone;
using test::TempDir;

class InstantRecordingTest : public ::testing::Test {
protected:
    // Prepares a start that can succeed: an existing music folder, a host that creates files, and
    // a station unlike the fake's defaults, so that a test notices if the station is not read from
    // the host.
    InstantRecordingTest()
    {
        preferences.SetDefaults(); // "Better (WMA 96 kbps)" into the music folder, from live radio
        host.musicFolder = music.path();
        host.band = kBandAM;
        host.frequency = 1008;
        host.presetIndex = 4;
        host.createFiles = true;
        recordings.Attach(&log);
    }
    // The log is declared after the list and therefore destroyed before it, so it has to leave the
    // list here, while both still exist.
    ~InstantRecordingTest() override { recordings.Detach(&log); }

    // Friday 7 January 2022, 18:30 local time, as the file name shows it.
    std::string PathAt1830(const std::string& suffix = "") const
    {
        return music / ("InstRecord_Fri_01_07_18_30" + suffix + ".wma");
    }

    // Comes before the clock, whose starting time is computed with LocalTime and would otherwise
    // depend on the zone of the machine.
    ScopedTimeZone tz{"Europe/Berlin"};
    TempDir config;
    // Set before the preferences are built, so that from then on the variable names a temporary
    // folder and not the user's own configuration.
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
    TempDir music;
    FakeClock clock{LocalTime(2022, 1, 7, 18, 30, 10)};
    FakeScheduleHost host;
    CPreferences preferences;
    CRecordedList recordings{host};
    NotificationLog log;
    // Declared last because it is built from the host, preferences, list and clock above; it is
    // also the first to be destroyed.
    CInstantRecording recording{host, preferences, recordings, clock};
};

// No usable music folder: nothing is recorded anywhere else, and the
// problem is named for the user.
TEST_F(InstantRecordingTest, AnUnusableMusicFolderIsRefusedWithItsProblem)
{
    test::WriteFile(music / "file", "x");
    // Two kinds of unusable folder: a path that is an ordinary file, and the relative path
    // "Radio".
    for (const std::string& folder : {music / "file", std::string("Radio")}) {
        host.musicFolder = folder;
        const InstantStartResult started = recording.Start();
        EXPECT_EQ(started.outcome, InstantStart::Failed) << folder;
        EXPECT_TRUE(started.path.empty()) << started.path;
        EXPECT_FALSE(started.problem.empty()) << folder;
        EXPECT_FALSE(recording.IsRecording());
        // rfind with position 0 matches just at the beginning, so this looks for a StartRecording
        // entry with whatever path or format. The refusal has to come before the host is asked to
        // record.
        for (const std::string& entry : host.log)
            EXPECT_NE(entry.rfind("StartRecording", 0), 0u) << entry;
    }
}

TEST_F(InstantRecordingTest, RecordsTheCurrentStationInThePreferredFormatAndPlace)
{
    // An open playback gives the start something to end, which the order check below relies on.
    host.playbackOpen = true;
    const InstantStartResult started = recording.Start();

    ASSERT_EQ(started.outcome, InstantStart::Started);
    EXPECT_EQ(started.path, PathAt1830());
    EXPECT_TRUE(recording.IsRecording());
    EXPECT_EQ(host.attributes["Author"], "Korvo");
    EXPECT_EQ(host.attributes["Title"], "InstRecord");
    EXPECT_EQ(host.attributes["Description"], recording.Event()->Describe(host));
    const CSchedEvent* event = recording.Event();
    EXPECT_EQ(event->name, "InstRecord");
    EXPECT_EQ(event->band, kBandAM);
    EXPECT_EQ(event->frequency, 1008);
    EXPECT_EQ(event->presetIndex, 4);
    // A playback ends first; from live radio the time shift goes to live.
    const int ended = host.Position("EndPlayback");
    // The closing 0 says that no broadcast was asked for. If this entry were missing, `start`
    // would be -1 and the comparison with `ended` would fail, so it needs no check of its own.
    const int start = host.Position("StartRecording " + PathAt1830() + " | 96 kbps, 44 kHz, stereo CBR| 0");
    ASSERT_GE(ended, 0);
    EXPECT_LT(ended, start);
    // The fake logs the percentage with std::to_string, which writes six decimals; 99.5 has to be
    // spelled that way to match.
    EXPECT_TRUE(host.Logged("SetPositionPercent 99.500000"));
}

// A format in the request goes before the preference, as the two "High" cases show: without one
// the engine's default is used, with one the WAV format that was asked for.
TEST_F(InstantRecordingTest, FormatChoice)
{
    struct Case {
        const char* preferred; // InstRecordFmt
        bool askWav;
        const char* expected;
    };
    const Case cases[] = {
        {"WAV (Uncompressed)", false, "WAV Format"},
        // An older file's "High" names no format: the engine's default, so
        // the file still gets its extension.
        {"High", false, " 96 kbps, 44 kHz, stereo CBR"},
        {"High", true, "WAV Format"},
    };
    for (const Case& c : cases) {
        preferences.SetInstRecordFmt(c.preferred);
        InstantRecordingRequest request;
        request.format = c.askWav ? &host.wav : nullptr;
        ASSERT_EQ(recording.Start(request).outcome, InstantStart::Started) << c.preferred;
        EXPECT_EQ(recording.Event()->format->description, c.expected) << c.preferred;
        // Looks at the last four characters and not at the whole name: the passes share one clock
        // minute, so a name may already be taken and get a number.
        EXPECT_EQ(recording.Path().substr(recording.Path().size() - 4),
                  recording.Event()->format->kind == kFormatKindWav ? ".wav" : ".wma");
        // A start is refused while a recording runs, so each pass has to end its own before the
        // next.
        recording.Stop();
    }
}

// Numbering begins at _2 and goes on to the first unused name: with the plain name and _2 taken,
// the recording gets _3.
TEST_F(InstantRecordingTest, AnExistingFileIsNeverOverwritten)
{
    test::WriteFile(PathAt1830(), "earlier");
    test::WriteFile(PathAt1830("_2"), "earlier too");

    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    EXPECT_EQ(recording.Path(), PathAt1830("_3"));
    const CSchedEvent* record = recording.Stop();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->location, PathAt1830("_3")); // the record keeps the name it got
    EXPECT_EQ(test::ReadFile(PathAt1830()), "earlier");
}

// The file already exists, yet the path reaches the host without a number added: the unused-name
// rule is for names the program makes up, not for one given in the request.
TEST_F(InstantRecordingTest, AChosenFileIsTakenAsItIs)
{
    const std::string chosen = music / "show.wav";
    test::WriteFile(chosen, "old");
    InstantRecordingRequest request;
    request.file = chosen;
    request.format = &host.wav;
    request.broadcast = true;
    ASSERT_EQ(recording.Start(request).outcome, InstantStart::Started);
    EXPECT_TRUE(host.Logged("StartRecording " + chosen + " |WAV Format| 1"));
}

TEST_F(InstantRecordingTest, BrowseAsksForTheFileAndACancelStartsNothing)
{
    // Location 3 makes the fake answer with chosenFile, in place of a folder to put a generated
    // name in.
    preferences.SetInstRecordLoc(3);
    host.chosenFile = "";
    EXPECT_EQ(recording.Start().outcome, InstantStart::Cancelled);
    EXPECT_FALSE(recording.IsRecording());
    EXPECT_FALSE(host.recording);

    // A cancel does not stand in the way of the next start. The picked name has no extension, so
    // it gets the one of the preferred format: "picked" becomes "picked.wma".
    host.chosenFile = music / "picked";
    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    EXPECT_EQ(recording.Path(), music / "picked.wma");
}

TEST_F(InstantRecordingTest, AFailedStartIsReportedAndLeavesNothingRunning)
{
    // With a negative result the fake neither marks itself as recording nor creates the file. The
    // code comes back unchanged in `result`.
    host.startResult = E_FAIL;
    const InstantStartResult started = recording.Start();
    EXPECT_EQ(started.outcome, InstantStart::Failed);
    EXPECT_EQ(started.result, E_FAIL);
    EXPECT_FALSE(recording.IsRecording());
    // Stop may be called with nothing running: it returns null, and no observer hears of a record.
    EXPECT_EQ(recording.Stop(), nullptr);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_STREQ(kInstantRecordingFailedText, "Unknown Error.\nUnable to start recording.");
}

TEST_F(InstantRecordingTest, AnEmptyFileIsNeitherFiledNorKept)
{
    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    const std::string path = recording.Path();
    // The fake has already put four bytes into the file at the start, so it is emptied here to
    // leave an existing file of length zero.
    test::WriteFile(path, ""); // the disk filled before the writer's first byte
    EXPECT_EQ(recording.Stop(), nullptr);
    EXPECT_EQ(recordings.GetCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The host reports success, so the start counts as made; that there is no file is found out at the
// stop.
TEST_F(InstantRecordingTest, ARecordingWhoseFileWasNeverMadeIsNotFiled)
{
    host.createFiles = false; // the writer failed before it opened the file
    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    EXPECT_EQ(recording.Stop(), nullptr);
    EXPECT_FALSE(recording.IsRecording());
    // The host's recording is ended even though there is nothing to file; the 1 is the flag that
    // ends playback along with it.
    EXPECT_TRUE(host.Logged("EndRecording 1"));
    EXPECT_EQ(recordings.GetCount(), 0u);
    EXPECT_TRUE(log.seen.empty());
}

// The counterpart of the live case: with the time shift as the source, a jump to 99.5 percent
// would lose the place the user is listening at.
TEST_F(InstantRecordingTest, RecordingFromTheTimeShiftKeepsItsPosition)
{
    preferences.SetInstRecSrc(1);
    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    EXPECT_FALSE(host.Logged("SetPositionPercent 99.500000"));
}

TEST_F(InstantRecordingTest, ASecondStartWhileRecordingIsRefused)
{
    ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
    const CSchedEvent* first = recording.Event();
    const InstantStartResult again = recording.Start();
    EXPECT_EQ(again.outcome, InstantStart::Failed);
    EXPECT_EQ(again.result, E_UNEXPECTED);
    // The same pointer as before shows that the refused call did not replace the event of the
    // running recording.
    EXPECT_EQ(recording.Event(), first);
}

// 160 seconds are 2 minutes and 40 seconds, which gives 3; 140 leave a remainder of 20 and stay at
// 2. The pairs 29 and 30, and 89 and 90, lie on either side of the limit.
TEST_F(InstantRecordingTest, StopFilesTheRecordWithItsLengthRounded)
{
    struct Case {
        std::int64_t seconds;
        std::int32_t minutes;
    };
    // A remainder above 29 seconds counts as a minute.
    for (const Case c : {Case{160, 3}, Case{140, 2}, Case{29, 0}, Case{30, 1}, Case{89, 1}, Case{90, 2}}) {
        // Back to the same minute on each pass, so from the second pass on the plain file name is
        // already taken by an earlier recording.
        clock.set(LocalTime(2022, 1, 7, 18, 30, 10));
        ASSERT_EQ(recording.Start().outcome, InstantStart::Started);
        clock.advance(c.seconds);
        EXPECT_EQ(recording.ElapsedSeconds(), c.seconds);
        EXPECT_EQ(recording.ElapsedMinutes(), c.minutes) << c.seconds;
        const CSchedEvent* record = recording.Stop();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->duration, c.minutes) << c.seconds;
        EXPECT_FALSE(recording.IsRecording());
        EXPECT_EQ(recording.ElapsedSeconds(), 0);
        // The last notification carries the new record's id as its value, which lets an observer
        // find the record it is told about.
        EXPECT_EQ(log.seen.back(), std::make_pair(std::uint16_t{4001}, record->GetId()));
    }
    EXPECT_TRUE(host.Logged("EndRecording 1"));
    // One record for each of the six cases: a later recording in the same minute does not replace
    // an earlier one.
    EXPECT_EQ(recordings.GetCount(), 6u);
}

// A negative span, as when the clock is set back during a recording, gives 0 and not a negative
// length. 3631 seconds are 60 minutes and 31 seconds, so they round up to 61.
TEST(RoundedMinutes, ClockSetBackCountsNothing)
{
    EXPECT_EQ(RoundedMinutes(-100), 0);
    EXPECT_EQ(RoundedMinutes(0), 0);
    EXPECT_EQ(RoundedMinutes(3600 + 31), 61);
}

} // namespace
} // namespace korvo
