// The core pieces every front end shares, without a pipeline: the program's
// controller and how it is made, the single-copy lock, the two timers'
// periods, the format names, and the promise that the controller's header
// brings no GStreamer along.

#include "app/FormatNames.h"
#include "app/RadioController.h"
#include "app/ScheduleTimer.h"
#include "app/SingleInstance.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "sim/SimulatedSeams.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#if defined(GST_PADDING) || defined(GLIB_MAJOR_VERSION)
#error "app/RadioController.h must not pull in GStreamer or GLib headers"
#endif

namespace korvo {
namespace {

using test::ScopedEnv;
using test::TempDir;

class CoreServicesTest : public ::testing::Test {
protected:
    TempDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
    TempDir runtime;
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path()};
};

ControllerSeams SimulatedControllerSeams(const std::shared_ptr<UiDispatcher>& ui)
{
    sim::SimulatedSeams sim = sim::MakeSimulatedSeams(ui, sim::SimSound::Listener);
    return ControllerSeams{sim.radio, sim.media, {KORVO_PLUGIN_DIR}};
}

TEST_F(CoreServicesTest, GetInstanceNeverMakesAControllerOfItsOwn)
{
    ASSERT_EQ(CRadioController::GetInstance(), nullptr);
    auto ui = std::make_shared<QueueUiDispatcher>();
    CRadioController* made = CRadioController::CreateInstance(SimulatedControllerSeams(ui));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CRadioController::GetInstance(), made);
    // A second creation hands back the one there is.
    EXPECT_EQ(CRadioController::CreateInstance(SimulatedControllerSeams(ui)), made);
    delete made;
    EXPECT_EQ(CRadioController::GetInstance(), nullptr);
}

TEST_F(CoreServicesTest, ControllerSeamsAreEmptyUnlessTheSystemIsAskedFor)
{
    const ControllerSeams none;
    EXPECT_EQ(none.radio.transport, nullptr);
    EXPECT_EQ(none.radio.watcher, nullptr);
    EXPECT_EQ(none.media, nullptr);
    EXPECT_EQ(none.saveTimer, nullptr); // every settings change written at once
}

TEST_F(CoreServicesTest, OneCopyHoldsTheProgramLock)
{
    CSingleInstance first;
    ASSERT_EQ(first.Acquire(), S_OK);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(first.Acquire(), S_OK); // holding it already
    CSingleInstance second;
    EXPECT_EQ(second.Acquire(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(), S_OK);
    EXPECT_EQ(CSingleInstance::LockPath(), runtime / "KorvoApp.lock");
}

TEST_F(CoreServicesTest, LockFolderThatCannotBeMadeFails)
{
    ScopedEnv unusable{"XDG_RUNTIME_DIR", "/proc/korvo-no-such-folder"};
    CSingleInstance lock;
    EXPECT_TRUE(Failed(lock.Acquire()));
    EXPECT_FALSE(lock.IsHeld());
}

class ScheduleTimerTest : public ::testing::Test {
protected:
    ScheduleTimerTest() { ::tzset(); }
    ~ScheduleTimerTest() override { ::tzset(); }
    ScopedEnv tz{"TZ", "UTC"};
    static constexpr std::int64_t kMinute = std::int64_t{1894041000} * 1000; // 2030-01-07 18:30:00 UTC
};

TEST_F(ScheduleTimerTest, FiresOneSecondAfterTheMinute)
{
    EXPECT_EQ(kStatusTimerPeriodMs, 2000);
    struct Case {
        std::int64_t intoMinuteMs;
        bool afterTick;
        std::int64_t waitMs;
    };
    const Case cases[] = {
        // The first tick: one second after the next full minute, however close.
        {57000, false, 4000},
        {59500, false, 1500},
        {0, false, 61000},
        {1000, false, 60000},
        // After a tick: on time, late, and a little early - never twice a minute.
        {1000, true, 60000},
        {1700, true, 59300},
        {900, true, 60100},
        {-100, true, 61100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsUntilScheduleTick(kMinute + c.intoMinuteMs, c.afterTick), c.waitMs) << c.intoMinuteMs;
}

TEST_F(ScheduleTimerTest, TakesTheTimeFromTheClock)
{
    FakeClock clock(kMinute / 1000 + 57);
    EXPECT_EQ(MsUntilScheduleTick(clock, false), 4000);
    clock.advance(4);
    EXPECT_EQ(MsUntilScheduleTick(clock, true), 60000);
}

TEST_F(ScheduleTimerTest, FollowsTheLocalMinuteInZonesWithOddOffsets)
{
    // Monrovia kept UTC-0:44:30 until 1972: its minutes start 30 s into UTC's.
    ScopedEnv monrovia{"TZ", "Africa/Monrovia"};
    ::tzset();
    const std::int64_t utcMinute1970 = 60 * 1000;
    EXPECT_EQ(MsUntilScheduleTick(utcMinute1970, false), 31000);
}

TEST_F(CoreServicesTest, FormatsByMnemonicOrDescription)
{
    CAudioEngine engine(nullptr, {KORVO_PLUGIN_DIR});
    CPreferences preferences;
    preferences.SetDefaults();
    const CodecFormat* wav = engine.FindFormat("WAV Format");
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(FindFormatByName(engine, preferences, "WAV (Uncompressed)"), wav);
    EXPECT_EQ(FindFormatByName(engine, preferences, "WAV Format"), wav);
    EXPECT_EQ(FindFormatByName(engine, preferences, "no such format"), nullptr);
    EXPECT_EQ(FormatName(preferences, wav), "WAV (Uncompressed)");
    EXPECT_EQ(FormatName(preferences, nullptr), "");
    preferences.RemoveFormat("WAV (Uncompressed)");
    EXPECT_EQ(FormatName(preferences, wav), "WAV Format"); // no mnemonic left: its description
}

} // namespace
} // namespace korvo
