// "Save what I just heard" without a pipeline: which stretch of the buffer
// is asked for, what the file is called and where it goes, its tags, the
// stations heard in it, the refusals, and the record filed at the end. The
// engine's copying is faked; its audio is proved in the engine's tests.

#include "schedule/BufferSaver.h"

#include "notify/Notification.h"
#include "notify/Subject.h"
#include "platform/Clock.h"
#include "schedule/BufferSaveHost.h"
#include "schedule/RecordedList.h"
#include "schedule/SchedEvent.h"
#include "schedule/StationHistory.h"
#include "settings/Preferences.h"
#include "tests/schedule/FakeScheduleHost.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace korvo {
namespace {

using test::FakeScheduleHost;
using test::LocalTime;
using test::ScopedTimeZone;
using test::TempDir;
using Station = CStationHistory::Station;
using Heard = CStationHistory::Heard;

constexpr int kBps = 176400;

TEST(StationHistory, NamesTheStationsOfAStretchAcrossRuns)
{
    CStationHistory history;
    history.Note(0, 0, {kBandFM, 98700});     // before any buffer
    history.Note(3, 1000, {kBandFM, 101100}); // run 3
    history.Note(3, 1000, {kBandFM, 101100}); // the same again adds nothing
    history.Note(3, 5000, {kBandAM, 1000});
    history.Note(4, 200, {kBandFM, 88100}); // a new run (new buffer size)
    EXPECT_EQ(history.Size(), 4u);

    struct Case {
        unsigned run;
        std::uint64_t from, to;
        std::vector<Heard> expected;
    };
    const Case cases[] = {
        {3, 0, 800, {{0, {kBandFM, 98700}}}}, // before run 3's first tune
        {3, 500, 6000, {{500, {kBandFM, 98700}}, {1000, {kBandFM, 101100}}, {5000, {kBandAM, 1000}}}},
        {3, 1000, 5000, {{1000, {kBandFM, 101100}}}}, // a tune at the very start
        {3, 6000, 9000, {{6000, {kBandAM, 1000}}}},
        {4, 0, 900, {{0, {kBandAM, 1000}}, {200, {kBandFM, 88100}}}}, // run 4 began on run 3's last
        {9, 0, 100, {{0, {kBandFM, 88100}}}},                         // a later run
    };
    for (const Case& c : cases)
        EXPECT_EQ(history.StationsIn(c.run, c.from, c.to), c.expected) << c.run << " " << c.from;

    // What lies before the buffer's oldest audio goes, but not the station
    // in effect there.
    history.Forget(3, 6000);
    EXPECT_EQ(history.Size(), 2u);
    EXPECT_EQ(history.StationsIn(3, 6000, 7000), (std::vector<Heard>{{6000, {kBandAM, 1000}}}));
}

// The engine's side, faked: the span it holds and the saves it is asked for.
class FakeBufferSaveHost final : public IBufferSaveHost {
public:
    std::optional<TimeShiftSpan> GetTimeShiftSpan() const override { return span; }
    HResult StartBufferSave(BufferSaveOrder order) override
    {
        if (progress.running)
            return E_UNEXPECTED;
        std::ofstream(order.fileName) << "audio";
        orders.push_back(std::move(order));
        progress = {true, orders.back().stretch.follow, 0, 0, orders.back().fileName};
        return S_OK;
    }
    void StopBufferSave() override { ++stops; }
    BufferSaveProgress GetBufferSaveProgress() const override { return progress; }

    // The engine's end of the last save.
    void End(BufferSaveEnd end, std::uint64_t bytes)
    {
        progress = {};
        orders.back().ended(end, bytes, {});
    }

    std::optional<TimeShiftSpan> span;
    std::vector<BufferSaveOrder> orders;
    BufferSaveProgress progress;
    int stops = 0;
};

class BufferSaverTest : public ::testing::Test {
protected:
    BufferSaverTest()
    {
        preferences.SetDefaults(); // WMA into the music folder
        host.musicFolder = music.path();
        host.band = kBandFM;
        host.frequency = 98700;
        // An hour of audio held, run 7: 10 000 s to 13 600 s since the run began.
        saveHost.span = TimeShiftSpan{7, 10000ull * kBps, 13600ull * kBps, kBps};
        saver.SetEndedHandler([this](const BufferSaveDone& done) { this->done = done; });
    }

    // Tunes the fake radio at the newest stored audio, `seconds` before now.
    void TuneAt(int kHz, std::int64_t secondsAgo)
    {
        saveHost.span->end = (13600ull - static_cast<std::uint64_t>(secondsAgo)) * kBps;
        host.frequency = kHz;
        radio.Notify(new CFrequencyNotification(kHz));
        saveHost.span->end = 13600ull * kBps;
    }

    std::string Attribute(const BufferSaveOrder& order, const std::string& wanted) const
    {
        for (const auto& [name, value] : order.attributes)
            if (name == wanted)
                return value;
        return {};
    }

    ScopedTimeZone tz{"Europe/Berlin"};
    TempDir config;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
    TempDir music;
    FakeClock clock{LocalTime(2022, 1, 7, 18, 30, 10)};
    FakeScheduleHost host;
    FakeBufferSaveHost saveHost;
    CSubject radio;
    CPreferences preferences;
    CRecordedList recordings{host};
    CBufferSaver saver{saveHost, host, radio, preferences, recordings, clock};
    std::optional<BufferSaveDone> done;
};

TEST_F(BufferSaverTest, TheLastMinutesGoToAFileNamedWhenTheyWereHeardAndAreFiledAtTheEnd)
{
    TuneAt(101100, 600); // ten minutes ago
    const BufferSaveStart started = saver.Save({15 * 60, false});
    ASSERT_TRUE(started.started) << started.message;
    EXPECT_FALSE(started.shortened);
    EXPECT_EQ(started.seconds, 15 * 60);
    // Heard from 18:15:10: the name sorts by that, in the music folder, WMA.
    EXPECT_EQ(started.path, music / "TimeShift_2022-01-07_18-15-10.wma");
    EXPECT_EQ(started.message, "Saving the last 15 min to TimeShift_2022-01-07_18-15-10.wma");

    ASSERT_EQ(saveHost.orders.size(), 1u);
    const BufferSaveOrder& order = saveHost.orders[0];
    EXPECT_EQ(order.stretch.run, 7u);
    EXPECT_EQ(order.stretch.from, (13600ull - 900) * kBps);
    EXPECT_EQ(order.stretch.to, 13600ull * kBps);
    EXPECT_FALSE(order.stretch.follow);
    EXPECT_EQ(order.format, &host.wma);
    EXPECT_EQ(Attribute(order, "Description"), " (98700 FM) from 18:15:10;  (101100 FM) from 18:20:10");
    EXPECT_EQ(Attribute(order, "Station"), " (98700 FM);  (101100 FM)");
    EXPECT_EQ(Attribute(order, "Date"), "2022-01-07T18:15:10");
    EXPECT_EQ(Attribute(order, "Title"), "TimeShift 2022-01-07 18:15:10");

    saveHost.End(BufferSaveEnd::Completed, 900ull * kBps);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->complete);
    EXPECT_EQ(done->message, "Saved 15 min to TimeShift_2022-01-07_18-15-10.wma");
    ASSERT_NE(done->record, nullptr);
    EXPECT_EQ(done->record->name, "TimeShift");
    EXPECT_EQ(done->record->start, LocalTime(2022, 1, 7, 18, 15, 10));
    EXPECT_EQ(done->record->duration, 15);
    EXPECT_EQ(done->record->frequency, 98700); // the first station heard
    EXPECT_EQ(done->record->location, started.path);
    EXPECT_EQ(recordings.GetFirstRecord(), done->record);
}

TEST_F(BufferSaverTest, MoreThanTheBufferHoldsSavesAllItHoldsAndSaysSo)
{
    saveHost.span->first = 13000ull * kBps; // ten minutes held
    const BufferSaveStart started = saver.Save({30 * 60, false});
    ASSERT_TRUE(started.started);
    EXPECT_TRUE(started.shortened);
    EXPECT_EQ(started.seconds, 600);
    EXPECT_EQ(saveHost.orders[0].stretch.from, 13000ull * kBps);
    EXPECT_EQ(started.message.rfind("The buffer holds only 10 min, all of it is saved.", 0), 0u)
        << started.message;

    // "Everything in the buffer" is never short.
    saveHost.End(BufferSaveEnd::Completed, 600ull * kBps);
    const BufferSaveStart all = saver.Save({0, false});
    EXPECT_FALSE(all.shortened);
    EXPECT_EQ(all.seconds, 600);
}

TEST_F(BufferSaverTest, KeepRecordingFollowsUntilStoppedAndEveryEndIsFiledOrSaid)
{
    const BufferSaveStart started = saver.Save({5 * 60, true});
    ASSERT_TRUE(started.started);
    EXPECT_TRUE(saveHost.orders[0].stretch.follow);
    EXPECT_TRUE(saver.IsKeepRecording());
    saver.StopKeepRecording();
    EXPECT_EQ(saveHost.stops, 1);
    saveHost.End(BufferSaveEnd::AudioGone, 400ull * kBps);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->complete);
    EXPECT_NE(done->record, nullptr); // what was saved is kept
    EXPECT_NE(done->message.find("emptied while saving"), std::string::npos) << done->message;

    // A save that wrote nothing leaves no file and no record.
    done.reset();
    ASSERT_TRUE(saver.Save({60, false}).started);
    const std::string path = saveHost.orders.back().fileName;
    saveHost.End(BufferSaveEnd::WriteFailed, 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->record, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BufferSaverTest, RequestsThatCannotBeSavedAreRefusedWithTheReason)
{
    EXPECT_EQ(saver.Save({-1, false}).message, "A save needs a length of at least one second.");
    ASSERT_TRUE(saver.Save({60, false}).started);
    EXPECT_EQ(saver.Save({60, false}).message, "A save from the time-shift buffer is already running.");
    saveHost.End(BufferSaveEnd::Completed, 60ull * kBps);

    saveHost.span.reset();
    EXPECT_EQ(saver.Save({60, false}).message,
              "There is nothing to save: time shift is off or its buffer holds no audio yet.");
    saveHost.span = TimeShiftSpan{7, 0, kBps, kBps};
    host.musicFolder.clear();
    const BufferSaveStart noFolder = saver.Save({60, false});
    EXPECT_FALSE(noFolder.started);
    EXPECT_FALSE(noFolder.message.empty());
    EXPECT_EQ(saveHost.orders.size(), 1u);
}

TEST_F(BufferSaverTest, TheStatusLineFollowsTheSave)
{
    EXPECT_EQ(saver.ProgressText(), "");
    ASSERT_TRUE(saver.Save({100, false}).started);
    saveHost.progress.totalBytes = 100ull * kBps;
    saveHost.progress.savedBytes = 40ull * kBps;
    EXPECT_EQ(saver.ProgressText(), "Saving 40%: TimeShift_2022-01-07_18-28-30.wma");
    saveHost.End(BufferSaveEnd::Completed, 100ull * kBps);
    EXPECT_EQ(saver.ProgressText(), "");

    ASSERT_TRUE(saver.Save({60, true}).started);
    saveHost.progress.totalBytes =
        185ull * kBps; // a minute from the buffer, then two minutes and five seconds live
    EXPECT_EQ(saver.ProgressText(), "Saving + recording 3:05: TimeShift_2022-01-07_18-29-10.wma");
}

TEST(BufferSaveFileName, NamesSortByWhenTheAudioWasHeard)
{
    ScopedTimeZone tz{"Europe/Berlin"};
    const std::int64_t times[] = {LocalTime(2021, 12, 31, 23, 59, 59), LocalTime(2022, 1, 1, 0, 0, 0),
                                  LocalTime(2022, 1, 1, 9, 5, 3), LocalTime(2022, 10, 1, 10, 0, 0)};
    for (std::size_t i = 1; i < std::size(times); ++i)
        EXPECT_LT(BufferSaveFileName(times[i - 1], "flac"), BufferSaveFileName(times[i], "flac"));
    EXPECT_EQ(BufferSaveFileName(times[2], "wav"), "TimeShift_2022-01-01_09-05-03.wav");
    EXPECT_EQ(DescribeSeconds(3725), "1 h 2 min 5 s");
    EXPECT_EQ(DescribeSeconds(45), "45 s");
}

} // namespace
} // namespace korvo
