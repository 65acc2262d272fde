// Time shift in the main graph: placement of the CircBuf element, rebuilds
// on a setting change, pause and position.
#include "audio/TimeShiftQuality.h"
#include "audio/TimeShiftRoom.h"
#include "tests/audio/EngineFixture.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <sys/mount.h>

namespace korvo::test {
namespace {

class TimeShiftTest : public EngineFixture {
protected:
    void Start(bool timeShift, bool recordFromTimeShift = false)
    {
        MakeEngine();
        ASSERT_EQ(engine_->SetRecordFromTimeShift(recordFromTimeShift), S_OK);
        ASSERT_EQ(engine_->SetTimeShift(timeShift), S_OK);
        ASSERT_EQ(engine_->Initialize(), S_OK);
        ASSERT_TRUE(Hear(0.3));
    }

    bool HasCircBuf() const
    {
        GstElement* e = Find(CAudioEngine::kTimeShiftName);
        if (e)
            gst_object_unref(e);
        return e != nullptr;
    }
};

TEST_F(TimeShiftTest, ASettingBeforeInitializeIsUsedByTheFirstBuild)
{
    Start(true);
    GstElement* circbuf = Find(CAudioEngine::kTimeShiftName);
    ASSERT_NE(circbuf, nullptr);
    // In the listening branch: tee -> CircBuf -> listening; the tee is fed live.
    EXPECT_EQ(PeerOf(circbuf, "sink"), CAudioEngine::kTeeName);
    EXPECT_EQ(PeerOf(circbuf, "src"), CAudioEngine::kListeningName);
    gst_object_unref(circbuf);
    GstElement* tee = Find(CAudioEngine::kTeeName);
    EXPECT_EQ(PeerOf(tee, "sink"), CAudioEngine::kCaptureName);
    gst_object_unref(tee);
    EXPECT_GT(Tone(kHomeHz), 0.3);
}

TEST_F(TimeShiftTest, TheSameValueTwiceLeavesTheGraphAlone)
{
    Start(true);
    GstElement* pipeline = engine_->MainPipeline();
    GstElement* before = Find(CAudioEngine::kTimeShiftName);
    EXPECT_EQ(engine_->SetTimeShift(true), S_OK);
    EXPECT_EQ(engine_->SetRecordFromTimeShift(false), S_OK);
    GstElement* after = Find(CAudioEngine::kTimeShiftName);
    EXPECT_EQ(engine_->MainPipeline(), pipeline);
    EXPECT_EQ(before, after);
    gst_object_unref(before);
    gst_object_unref(after);
}

TEST_F(TimeShiftTest, AChangeWhileRunningRebuildsWithTheVolumeReapplied)
{
    Start(false);
    const double full = LevelDb(0);
    EXPECT_FALSE(HasCircBuf());
    engine_->SetVolume(-2000);
    engine_->SetMute(true);

    ASSERT_EQ(engine_->SetTimeShift(true), S_OK);
    EXPECT_TRUE(engine_->IsMainGraphRunning());
    EXPECT_TRUE(HasCircBuf());
    EXPECT_FALSE(engine_->IsMuted());
    std::int32_t volume = 0;
    EXPECT_EQ(engine_->GetVolume(volume), S_OK);
    EXPECT_EQ(volume, -2000);
    ASSERT_TRUE(Hear(0.5));
    EXPECT_NEAR(LevelDb(0) - full, -20.0, 0.5);

    ASSERT_EQ(engine_->SetTimeShift(false), S_OK);
    EXPECT_FALSE(HasCircBuf());
    ASSERT_TRUE(Hear(0.3));
}

TEST_F(TimeShiftTest, ChangesWhileStoppedWaitForTheNextBuild)
{
    MakeEngine();
    engine_->SetTimeShiftQuality(3);
    engine_->SetTimeShiftBufferSize(2000);
    EXPECT_EQ(engine_->GetTimeShiftBufferSize(), 2000u);
    EXPECT_EQ(engine_->SetTimeShift(true), S_OK);
    EXPECT_EQ(engine_->MainPipeline(), nullptr);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    GstElement* circbuf = Find(CAudioEngine::kTimeShiftName);
    ASSERT_NE(circbuf, nullptr);
    guint size = 0, quality = 0;
    g_object_get(circbuf, "buffer-size", &size, "quality", &quality, nullptr);
    EXPECT_EQ(size, 2000u * 1024u);
    EXPECT_EQ(quality, 100u);
    gst_object_unref(circbuf);

    // A new quality waits for the next insertion.
    engine_->SetTimeShiftQuality(0);
    circbuf = Find(CAudioEngine::kTimeShiftName);
    g_object_get(circbuf, "quality", &quality, nullptr);
    EXPECT_EQ(quality, 100u);
    gst_object_unref(circbuf);
}

TEST_F(TimeShiftTest, PauseStopsWhatIsHeardWhileTheBufferKeepsFilling)
{
    Start(true);
    ASSERT_EQ(engine_->Pause(true), S_OK);
    ASSERT_TRUE(Produce(0.2)); // what was on its way has arrived
    const auto heardAtPause = factory_->Listener().FramesHeard();
    ASSERT_TRUE(Produce(1.0));
    EXPECT_LT(factory_->Listener().FramesHeard() - heardAtPause, 44100u / 10);
    EXPECT_LT(engine_->GetPositionPercent(), 95.0);

    ASSERT_EQ(engine_->Pause(false), S_OK);
    ASSERT_TRUE(Hear(0.3));
}

TEST_F(TimeShiftTest, PositionZeroReplaysOlderAudioAndHundredIsLive)
{
    Start(true);
    ASSERT_TRUE(Hear(0.7)); // station A stored
    tuning_.set(true, 101100);
    ASSERT_TRUE(Hear(0.7)); // station B stored and heard live
    EXPECT_GT(Tone(kPopHz), 0.3);

    engine_->SetPositionPercent(0);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kHomeHz), 0.3);
    EXPECT_LT(Tone(kPopHz), 0.05);
    EXPECT_LT(engine_->GetPositionPercent(), 90.0);

    engine_->SetPositionPercent(100);
    ASSERT_TRUE(Hear(0.3));
    EXPECT_GT(Tone(kPopHz), 0.3);
    EXPECT_GT(engine_->GetPositionPercent(), 95.0);
}

TEST_F(TimeShiftTest, RecordFromTimeShiftFeedsTheTeeFromCircBuf)
{
    Start(true, true);
    GstElement* circbuf = Find(CAudioEngine::kTimeShiftName);
    ASSERT_NE(circbuf, nullptr);
    EXPECT_EQ(PeerOf(circbuf, "sink"), CAudioEngine::kCaptureName);
    EXPECT_EQ(PeerOf(circbuf, "src"), CAudioEngine::kTeeName);
    gst_object_unref(circbuf);
    GstElement* listening = Find(CAudioEngine::kListeningName);
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(PeerOf(listening, "sink"), CAudioEngine::kTeeName);
    gst_object_unref(listening);

    // The buffer before the tee stays when the listening branch goes.
    ASSERT_EQ(engine_->SetRecordFromTimeShift(false), S_OK);
    circbuf = Find(CAudioEngine::kTimeShiftName);
    ASSERT_NE(circbuf, nullptr);
    EXPECT_EQ(PeerOf(circbuf, "sink"), CAudioEngine::kTeeName);
    gst_object_unref(circbuf);
    ASSERT_TRUE(Hear(0.3));
}

TEST_F(TimeShiftTest, PauseAndPositionWithoutTimeShiftAreHarmless)
{
    Start(false);
    EXPECT_EQ(engine_->Pause(true), S_OK);
    EXPECT_EQ(engine_->GetPositionPercent(), 0.0);
    engine_->SetPositionPercent(0);
    ASSERT_TRUE(Hear(0.3));
}

TEST(TimeShiftQualityTable, ValuesAndSizing)
{
    struct Case {
        int index;
        std::uint32_t value;
        double seconds;
    } cases[] = {{0, 0, 140.0}, {1, 5, 120.0}, {2, 40, 70.0}, {3, 100, 5.5}, {4, 5, -1.0}, {-1, 5, -1.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimeShiftQualityValue(c.index), c.value) << c.index;
        EXPECT_EQ(TimeShiftSecondsPerThousandUnits(c.index), c.seconds) << c.index;
    }
    EXPECT_EQ(TimeShiftBufferUnits(30, 1), 15000u);
    EXPECT_EQ(TimeShiftBufferUnits(30, 7), 15000u);               // unknown index: as 1
    EXPECT_EQ(TimeShiftBufferUnits(600, 3), 0xFFFFFFFFu / 1024u); // limited to 32-bit bytes
    EXPECT_EQ(TimeShiftBufferUnits(0, 2), 0u);
}

// The rule, from the numbers a disk reports.
TEST(TimeShiftRoom, LeavesTenPercentOrTwoGigabytesFreeAndNeverPassesThirtyTwoBits)
{
    constexpr std::uint64_t GB = 1000000000;
    struct Case {
        std::uint64_t free, total, buffer, room;
    } const cases[] = {
        {50 * GB, 100 * GB, 0, 40 * GB},   // 10 % of 100 GB kept free
        {5 * GB, 10 * GB, 0, 3 * GB},      // 2 GB kept free: more than 10 %
        {1 * GB, 10 * GB, 0, 0},           // less free than must stay free
        {1 * GB, 10 * GB, 2 * GB, 1 * GB}, // the buffer's own file counts as room
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeShiftRoomBytes(c.free, c.total, c.buffer), c.room) << c.free << " of " << c.total;

    EXPECT_EQ(CappedTimeShiftBytes(100 * GB, 40 * GB), kTimeShiftLargestBytes); // 32 bits
    EXPECT_EQ(CappedTimeShiftBytes(3 * GB, 1 * GB), 1 * GB / 1024 * 1024);
    EXPECT_EQ(CappedTimeShiftBytes(500 * 1024, 40 * GB), 500u * 1024);
    EXPECT_EQ(CappedTimeShiftBytes(3 * GB, 0), kTimeShiftSmallestBytes); // no room: the smallest buffer
    EXPECT_EQ(CappedTimeShiftBytes(1000, 0), 0u);                        // whole units of 1024 bytes
}

// The cache folder on a small file system of its own (the tests run as
// root; elsewhere the test is skipped): the buffer the engine sets up is
// capped by the room there, and listening goes on.
TEST_F(TimeShiftTest, TheBufferIsCappedByTheRoomOnTheCacheDisk)
{
    TempDir cache;
    if (::mount("tmpfs", cache.path().c_str(), "tmpfs", 0, "size=64m") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.path());
    MakeEngine();
    engine_->SetTimeShiftBufferSize(TimeShiftBufferUnits(60, 3)); // an hour of PCM: 660 MB
    ASSERT_EQ(engine_->SetTimeShift(true), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    EXPECT_TRUE(Hear(0.3));
    GstElement* circbuf = Find(CAudioEngine::kTimeShiftName);
    ASSERT_NE(circbuf, nullptr);
    guint size = 0;
    g_object_get(circbuf, "buffer-size", &size, nullptr);
    gst_object_unref(circbuf);
    EXPECT_EQ(size, kTimeShiftSmallestBytes) << "64 MB is less than the 2 GB that stay free";
    engine_.reset();
    ::umount2(cache.path().c_str(), MNT_DETACH);
}

// The cache disk fills up while the buffer grows (a file system smaller than
// the smallest buffer): time shift goes off with the reason kept, and the
// radio goes on live without falling silent.
TEST_F(TimeShiftTest, AFullCacheDiskTurnsTimeShiftOffAndListeningGoesOnLive)
{
    TempDir cache;
    if (::mount("tmpfs", cache.path().c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no right to mount a small file system";
    ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.path());
    MakeEngine();
    engine_->SetTimeShiftQuality(3); // PCM: the disk fills within two seconds of audio
    ASSERT_EQ(engine_->SetTimeShift(true), S_OK);
    ASSERT_EQ(engine_->Initialize(), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (engine_->IsTimeShiftOn() && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(Hear(0.1)) << "listening stopped while the disk filled";
    EXPECT_FALSE(engine_->IsTimeShiftOn());
    EXPECT_FALSE(HasCircBuf());
    EXPECT_TRUE(engine_->TimeShiftDiskFull());
    EXPECT_NE(engine_->TimeShiftFailure().find("No space left"), std::string::npos)
        << engine_->TimeShiftFailure();
    EXPECT_TRUE(engine_->IsMainGraphRunning());
    ASSERT_TRUE(Hear(0.5));
    EXPECT_GT(Tone(kHomeHz), 0.3);
    engine_.reset();
    ::umount2(cache.path().c_str(), MNT_DETACH);
}

} // namespace
} // namespace korvo::test
