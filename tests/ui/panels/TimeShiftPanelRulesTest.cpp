/*
 * Checks the panel's arithmetic and decisions as plain functions, without a widget or an engine.
 * Each test runs a table of inputs through one or two rules and prints the inputs of a failing
 * row. Positions run from 0 to 1000 in tenths of a percent, and the texts are worked out from a
 * percentage and a span in seconds.
 */
#include "ui/panels/TimeShiftPanelRules.h"

#include "notify/Notification.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korvo::test {
namespace {

namespace Rules = TimeShiftPanelRules;

TEST(TimeShiftPanelRules, SliderPositionRoundsHalfUp)
{
    // The percentage times ten is rounded: 37.46 gives 374.6 and so 375, 0.05 gives 0.5 and so 1,
    // while 0.049 gives 0.49 and so 0.
    struct Case {
        double percent;
        int position;
    } cases[] = {{37.46, 375}, {37.44, 374}, {0.0, 0}, {100.0, 1000}, {0.05, 1}, {0.049, 0}, {99.96, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(Rules::SliderPositionFor(c.percent), c.position) << c.percent;
    EXPECT_DOUBLE_EQ(Rules::PercentFor(375), 37.5);
}

TEST(TimeShiftPanelRules, JumpsMoveTwoPercentFromTheSliderUnlimited)
{
    // Position 10 is 1.0 percent, so a rewind gives -1.0, and 990 gives 101.0 forward. The rules
    // do not clamp; results outside 0 to 100 are passed on as they are.
    struct Case {
        int position;
        double rewind;
        double forward;
    } cases[] = {{10, -1.0, 3.0}, {990, 97.0, 101.0}, {0, -2.0, 2.0}, {1000, 98.0, 102.0}, {500, 48.0, 52.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Rules::RewindPercent(c.position), c.rewind) << c.position;
        EXPECT_DOUBLE_EQ(Rules::FastForwardPercent(c.position), c.forward) << c.position;
    }
}

TEST(TimeShiftPanelRules, ControlsWorkWithTheBufferOnAConnectedReceiverOrAFileOpen)
{
    // Enabled means time shift and connection together, or an open file whatever the other two
    // say.
    struct Case {
        bool timeShift, connected, playback, enabled;
    } cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, false, false},
                 {true, true, false, true},    {false, false, true, true},  {true, true, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Rules::ControlsEnabled(c.timeShift, c.connected, c.playback), c.enabled)
            << c.timeShift << c.connected << c.playback;
}

TEST(TimeShiftPanelRules, NotificationsSetThePauseButton)
{
    // An empty latch leaves the button as it is, while false releases it. A recording that starts
    // while another file plays, or stops while playback is open, leaves the button alone.
    struct Case {
        int code;
        bool otherFile, playbackOpen;
        std::optional<bool> latch;
        bool disable;
    } cases[] = {
        {NotifyCode::PlaybackStarted, false, true, false, false},
        {NotifyCode::PlaybackStopped, false, false, false, true},
        {NotifyCode::RecordingStarting, false, false, std::nullopt, false},
        {NotifyCode::RecordingStarted, false, false, false, false},
        {NotifyCode::RecordingStarted, true, true, std::nullopt, false},
        {NotifyCode::RecordingReserved, false, false, false, true},
        {NotifyCode::RecordingStopped, false, false, false, true},
        {NotifyCode::RecordingStopped, false, true, std::nullopt, false},
        {NotifyCode::AudioPaused, false, false, true, false},
        {NotifyCode::AudioResumed, false, false, false, false},
        {NotifyCode::VolumeChanged, false, false, std::nullopt, false},
        {NotifyCode::FrequencyChanged, false, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto reaction = Rules::ReactTo(c.code, c.otherFile, c.playbackOpen);
        EXPECT_EQ(reaction.latch, c.latch) << c.code << " " << c.otherFile << c.playbackOpen;
        EXPECT_EQ(reaction.disablePause, c.disable) << c.code << " " << c.otherFile << c.playbackOpen;
    }
}

TEST(TimeShiftPanelRules, TipSaysHowFarBehindLiveOrWhereInTheFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Live radio counts back from the end: 50 percent of 1800 s is 900 s, or 15:00. At 99.9
    // percent of 600 s the 0.6 s left rounds to 0:01. A file counts from its start. Minutes run
    // past 59, so 3725 s is 62:05.
    struct Case {
        double percent;
        bool file;
        double span;
        const char* tip;
    } cases[] = {
        {100.0, false, 1800.0, "Live"},
        {50.0, false, 1800.0, "15:00 behind live"},
        {0.0, false, 300.0, "5:00 behind live"},
        {99.9, false, 600.0, "0:01 behind live"},
        {-2.0, false, 60.0, "1:00 behind live"}, // beyond the ends counts as the end
        {102.0, false, 60.0, "Live"},
        {25.0, true, 200.0, "0:50 of 3:20"},
        {0.0, true, 3725.0, "0:00 of 62:05"},
        {37.5, false, 0.0, "37.5 %"}, // span unknown
        {nan, false, 60.0, "Live"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::PositionTip(c.percent, c.file, c.span), c.tip) << c.percent << " " << c.span;
    // A negative duration is shown as zero.
    EXPECT_EQ(Rules::MinutesSeconds(-5), "0:00");
}

TEST(TimeShiftPanelRules, SpokenPositionSaysTheTipInWords)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At 60 percent of 1800 s, 720 s remain, spoken as 12 minutes. One takes the singular, and a
    // zero part is dropped unless the whole time is zero.
    struct Case {
        double percent;
        bool file;
        double span;
        const char* words;
    } cases[] = {
        {100.0, false, 1800.0, "live"},
        {60.0, false, 1800.0, "12 minutes behind live"},
        {99.9, false, 600.0, "1 second behind live"},
        {0.0, false, 65.0, "1 minute 5 seconds behind live"},
        {0.0, false, 130.0, "2 minutes 10 seconds behind live"},
        {-2.0, false, 60.0, "1 minute behind live"},
        {25.0, true, 200.0, "50 seconds of 3 minutes 20 seconds"},
        {0.0, true, 60.0, "0 seconds of 1 minute"},
        {37.5, false, 0.0, "37.5 %"},
        {nan, false, 60.0, "live"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::SpokenPosition(c.percent, c.file, c.span), c.words) << c.percent << " " << c.span;
}

} // namespace
} // namespace korvo::test
