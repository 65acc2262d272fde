// The sleep timer's rules on a clock the tests move: countdown, fade, the
// wait for a recording, cancelling, and the fade's volumes.
#include "app/SleepTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

constexpr std::int64_t kStart = 1799433000;

class SleepTimerTest : public ::testing::Test {
protected:
    // Declared before the timer, because members are built in this order and the timer is
    // constructed with this clock.
    FakeClock clock{kStart};
    CSleepTimer timer{clock};
};

TEST_F(SleepTimerTest, CountsDownThenFadesOverTenSecondsThenEnds)
{
    timer.Set(15);
    EXPECT_EQ(timer.Update(false), SleepPhase::Counting);
    EXPECT_EQ(timer.Minutes(), 15);
    EXPECT_EQ(SleepTimerNote(timer), "Sleep in 15:00");
    EXPECT_EQ(timer.MsUntilNextStep(), 1000);
    clock.advance(1);
    // The note follows the clock directly, without an Update in between; it is the phase that
    // Update moves on.
    EXPECT_EQ(SleepTimerNote(timer), "Sleep in 14:59");
    EXPECT_EQ(SleepCancelText(timer), "Cancel Sleep Timer (14:59 left)");
    // Together with the first second this makes 899 of 900 seconds, the last moment that still
    // counts down.
    clock.advance(15 * 60 - 2);
    EXPECT_EQ(timer.Update(false), SleepPhase::Counting);
    EXPECT_EQ(SleepTimerNote(timer), "Sleep in 0:01");
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);

    clock.advance(1);
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    EXPECT_EQ(SleepTimerNote(timer), "Sleep: fading out");
    EXPECT_EQ(timer.MsUntilNextStep(), CSleepTimer::kFadeStepMs);
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);
    clock.advance(5);
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    // Five of the ten fade seconds have passed: 1 - 5/10 = 0.5.
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 0.5);
    clock.advance(4);
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    clock.advance(1);
    EXPECT_EQ(timer.Update(false), SleepPhase::Done);
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 0.0);
    EXPECT_EQ(timer.MsUntilNextStep(), -1);
}

// A recording or scheduled event is never cut: the time being up waits for
// it, and one that starts during the fade brings the volume back until it
// has ended; the fade then begins anew.
TEST_F(SleepTimerTest, WaitsForARecordingBeforeAndDuringTheFade)
{
    timer.Set(30);
    clock.advance(30 * 60);
    EXPECT_EQ(timer.Update(true), SleepPhase::Waiting);
    EXPECT_EQ(SleepTimerNote(timer), "Sleep after the recording");
    EXPECT_EQ(SleepCancelText(timer), "Cancel Sleep Timer");
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);
    EXPECT_EQ(timer.MsUntilNextStep(), CSleepTimer::kWaitCheckMs);
    clock.advance(3 * 3600);
    EXPECT_EQ(timer.Update(true), SleepPhase::Waiting);

    // The fade is timed from this Update, not from the moment the 30 minutes were up hours ago;
    // otherwise it would be over at once.
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    clock.advance(6);
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    // After 6 of 10 seconds 0.4 is left. It is compared with a tolerance because that value has no
    // exact binary form.
    EXPECT_NEAR(timer.FadeLevel(), 0.4, 1e-9);
    EXPECT_EQ(timer.Update(true), SleepPhase::Waiting); // an event began
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);
    clock.advance(60);
    // The minute spent waiting does not count towards the new fade, which starts here at full
    // level and needs its own ten seconds.
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);
    clock.advance(10);
    EXPECT_EQ(timer.Update(false), SleepPhase::Done);
}

TEST_F(SleepTimerTest, CancellingAndChoosingAgain)
{
    timer.Set(45);
    clock.advance(600);
    timer.Cancel();
    EXPECT_FALSE(timer.IsSet());
    EXPECT_EQ(timer.Minutes(), 0);
    EXPECT_EQ(timer.Update(false), SleepPhase::Off);
    EXPECT_EQ(timer.MsUntilNextStep(), -1);
    EXPECT_EQ(SleepTimerNote(timer), "");
    // Cancelling must give back the full level, or the radio would stay quiet.
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);

    // A new choice counts from now; during the fade too; "Off" cancels.
    timer.Set(60);
    clock.advance(3600);
    EXPECT_EQ(timer.Update(false), SleepPhase::Fading);
    // Choosing again during the fade drops it and counts the full 15 minutes from now.
    timer.Set(15);
    EXPECT_EQ(timer.Update(false), SleepPhase::Counting);
    EXPECT_DOUBLE_EQ(timer.FadeLevel(), 1.0);
    EXPECT_EQ(SleepTimerNote(timer), "Sleep in 15:00");
    timer.Set(0);
    EXPECT_EQ(timer.Phase(), SleepPhase::Off);
}

TEST(SleepTimerFade, VolumesFollowTheLoudnessAndEndInSilence)
{
    struct Case {
        std::int32_t volume;
        double level;
        std::int32_t expected;
    };
    // Volumes are hundredths of a decibel and the level scales the amplitude, so 2000 *
    // log10(level) is added: 0.5 adds -602, turning -1000 into -1602. The sum stops at -10000, as
    // for -9500 at 0.1, which would be -11500. Levels outside 0 to 1 are clamped.
    const Case cases[] = {
        {-1000, 1.0, -1000},   {-1000, 0.5, -1602},  {-1000, 0.1, -3000},
        {0, 0.25, -1204},      {-1000, 0.0, -10000}, {-9500, 0.1, -10000},
        {-10000, 0.5, -10000}, {-1000, 1.5, -1000},  {-1000, -0.5, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadedVolume(c.volume, c.level), c.expected) << c.volume << " at " << c.level;
}

TEST(SleepTimerChoices, OffAndTheLengthsInOrder)
{
    std::vector<std::string> texts;
    // The list starts with 0, shown as "Off", the same value with which Set cancels the timer.
    for (int minutes : CSleepTimer::kChoices)
        texts.push_back(SleepChoiceText(minutes));
    EXPECT_EQ(texts, (std::vector<std::string>{"Off", "15 minutes", "30 minutes", "45 minutes", "60 minutes",
                                               "90 minutes"}));
}

} // namespace
} // namespace korvo
