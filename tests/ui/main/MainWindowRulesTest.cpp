// The main window's decisions, without widgets: the tuning and volume
// scales, the status texts, the shortcut table and where the window opens.
#include "audio/EngineErrors.h"
#include "platform/Clock.h"
#include "settings/Preferences.h"
#include "tests/support/TempDir.h"
#include "ui/main/EventFailureText.h"
#include "ui/main/ShortcutKeys.h"
#include "ui/main/StatusText.h"
#include "ui/main/TuningScale.h"
#include "ui/main/VolumeScale.h"
#include "ui/main/WindowPlacement.h"

#include <Qt>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// Pins down the rules behind the main window as plain calls with expected values: slider positions
// against frequencies and volumes, status texts, shortcut keys, the opening position and the text
// for a failed event. The FM tests run once for each row of a table of channel choices, feeding
// the scale's results back into it and through the settings file. Two of the tested parts remember
// things between calls, the status text its alternation and the key filter its Ctrl flag, so the
// order of calls inside those tests is part of what they check.
struct FmCase {
    int pref;
    int maximum;
    int firstKHz;
    int secondKHz;
    int lastKHz;
};

// Holds nothing of its own: GetParam() hands a test body its row from the ChannelChoices table.
class FmScaleTest : public ::testing::TestWithParam<FmCase> {};

TEST_P(FmScaleTest, EndsAndStepsFollowTheChannelChoice)
{
    const FmCase c = GetParam();
    const CTuningScale scale(c.pref);
    // Fatal, because the calls after it pass this maximum as the slider's range and would mean
    // nothing with a wrong one.
    ASSERT_EQ(scale.FmMaximum(), c.maximum);
    EXPECT_EQ(scale.FrequencyAt(kBandFM, 0, c.maximum), c.firstKHz);
    EXPECT_EQ(scale.FrequencyAt(kBandFM, 1, c.maximum), c.secondKHz);
    EXPECT_EQ(scale.FrequencyAt(kBandFM, c.maximum, c.maximum), c.lastKHz);
}

// Walks the whole slider, so two positions sharing a frequency, or a rounding slip in either
// direction, would show up. Frequencies must also be whole tenths of a megahertz.
TEST_P(FmScaleTest, EveryPositionComesBackFromItsFrequency)
{
    const FmCase c = GetParam();
    const CTuningScale scale(c.pref);
    for (int position = 0; position <= c.maximum; ++position) {
        const int kHz = scale.FrequencyAt(kBandFM, position, c.maximum);
        EXPECT_EQ(kHz % 100, 0) << position;
        EXPECT_EQ(scale.PositionOf(kBandFM, kHz), position) << kHz;
    }
}

// A station the slider reaches is one the settings keep: across a band
// switch (the FM frequency waits while AM plays) and a restart (the file is
// read again), and the slider comes back to where it was.
TEST_P(FmScaleTest, EveryPositionSurvivesTheSettingsAndComesBack)
{
    const FmCase c = GetParam();
    const CTuningScale scale(c.pref);
    test::TempDir dir;
    const std::string path = dir / "Preferences.ini";
    CPreferences preferences;
    // Save() takes no path, so this call is what ties the object to the file. Nothing has been
    // written to the new folder yet, which is why the result is not checked here as it is after
    // the restart.
    preferences.Load(path);
    for (int position = 0; position <= c.maximum; ++position) {
        const int kHz = scale.FrequencyAt(kBandFM, position, c.maximum);
        preferences.SetLastFreq(kBandFM, kHz, -1);
        preferences.SetLastBand(kBandAM);
        // 0 is not a frequency on the scale, so a lookup that left it untouched would fail the
        // comparison below.
        int stored = 0, preset = -1;
        preferences.GetLastFreq(kBandFM, stored, preset);
        EXPECT_EQ(stored, kHz) << position;
        EXPECT_EQ(scale.PositionOf(kBandFM, stored), position) << stored;
    }
    // The top of the scale (108.0 MHz with even channels) after a restart.
    ASSERT_EQ(preferences.Save(), S_OK);
    // A second object shares no memory with the first, so what it returns must come from the file.
    // The loop ended on the highest position, hence lastKHz is expected.
    CPreferences restarted;
    ASSERT_EQ(restarted.Load(path), S_OK);
    int stored = 0, preset = -1;
    restarted.GetLastFreq(kBandFM, stored, preset);
    EXPECT_EQ(stored, c.lastKHz);
    EXPECT_EQ(scale.PositionOf(kBandFM, stored), c.maximum);
}

// Choices 0 and 1 step by 200 kHz and differ in where they start: 87900 + 100 * 200 = 107900 and
// 88000 + 100 * 200 = 108000. Choice 2 steps by 100 kHz and needs twice the positions for the same
// span: 87900 + 200 * 100 = 107900.
INSTANTIATE_TEST_SUITE_P(ChannelChoices, FmScaleTest,
                         ::testing::Values(FmCase{0, 100, 87900, 88100, 107900},
                                           FmCase{1, 100, 88000, 88200, 108000},
                                           FmCase{2, 200, 87900, 88000, 107900}));

// The maximum is (1710 - 530) / 10 = 118, and position 47 is 530 + 470 = 1000 kHz. 1005 kHz lies
// halfway between two positions and goes to the lower one, 47.
TEST(TuningScaleTest, AmRunsFrom530To1710InTenKHzSteps)
{
    const CTuningScale scale(0);
    EXPECT_EQ(scale.MaximumFor(kBandAM), 118);
    EXPECT_EQ(scale.FrequencyAt(kBandAM, 47, 118), 1000);
    EXPECT_EQ(scale.FrequencyAt(kBandAM, 0, 118), 530);
    EXPECT_EQ(scale.FrequencyAt(kBandAM, 118, 118), 1710);
    EXPECT_EQ(scale.PositionOf(kBandAM, 1000), 47);
    EXPECT_EQ(scale.PositionOf(kBandMW, 1005), 47);
}

// Between two channels the slider takes the one at 98700, position (98700 - 87900) / 200 = 54, for
// 98749 too. Beyond either end it stops at 0 or at the band's maximum, so the result can be set on
// the slider as it is.
TEST(TuningScaleTest, FrequenciesOffTheScaleStayOnTheSlider)
{
    const CTuningScale scale(0);
    EXPECT_EQ(scale.PositionOf(kBandFM, 98749), scale.PositionOf(kBandFM, 98700));
    EXPECT_EQ(scale.PositionOf(kBandFM, 76000), 0);
    EXPECT_EQ(scale.PositionOf(kBandFM, 120000), 100);
    EXPECT_EQ(scale.PositionOf(kBandAM, 100), 0);
    EXPECT_EQ(scale.PositionOf(kBandAM, 30000), 118);
}

TEST(VolumeScaleTest, SliderAndStepsOnTheLogarithmicScale)
{
    // Volumes are in hundredths of a decibel: the slider's top is 1 dB below full volume, its
    // bottom 100 dB below.
    EXPECT_EQ(VolumeScale::VolumeAt(50), -100);
    EXPECT_EQ(VolumeScale::VolumeAt(0), -10000);
    // Up from the slider's top goes past it.
    EXPECT_EQ(VolumeScale::StepUp(50), 51);
    EXPECT_EQ(VolumeScale::StepVolume(51), -91);
    // Steps stop at 99 and at 0. Near the top a step down is not simply one less: from 30 it goes
    // to 29, but from 99 to 92.
    EXPECT_EQ(VolumeScale::StepUp(99), 99);
    EXPECT_EQ(VolumeScale::StepDown(0), 0);
    EXPECT_EQ(VolumeScale::StepDown(30), 29);
    EXPECT_EQ(VolumeScale::StepDown(99), 92);
}

TEST(VolumeScaleTest, PositionOfAVolumeInvertsTheScale)
{
    // Above about 70 the volumes are a few hundredths of a decibel apart and
    // round onto each other; the slider ends at 50.
    for (int position = 0; position <= 60; ++position)
        EXPECT_EQ(VolumeScale::PositionOf(VolumeScale::StepVolume(position)), position) << position;
    // Full volume maps to 100, one more than StepUp ever gives at its upper end, and a volume far
    // below the scale is held at 0.
    EXPECT_EQ(VolumeScale::PositionOf(0), 100);
    EXPECT_EQ(VolumeScale::PositionOf(-1000000), 0);
}

// Local times in the status texts follow TZ.
class StatusTextTest : public ::testing::Test {
protected:
    // tzset() makes the C library take up the TZ just set, since localtime_r need not look at it
    // by itself. Without UTC, expected texts such as "07:30 PM" would shift with the machine's own
    // zone.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // 2027-01-08 18:30:00 UTC, a Friday.
    static constexpr std::int64_t kFriday1830 = 1799433000;

    // The number comes padded to a fixed look, with a leading space. That is why the titles
    // expected below have two spaces after a preset's name and three after "Radio:" when the name
    // is empty.
    StatusFacts Idle(bool radioOpen) const
    {
        StatusFacts facts;
        facts.now = kFriday1830;
        facts.radioOpen = radioOpen;
        facts.number = " 98.7";
        facts.bandName = "FM";
        return facts;
    }
    // Made anew for each test along with the fixture, so the alternation between texts starts from
    // the same state whichever tests ran before.
    CStatusText status;
};

TEST_F(StatusTextTest, IdleWithTheRadioOpenNamesTheStation)
{
    StatusFacts facts = Idle(true);
    StatusTexts texts = status.Compose(facts);
    EXPECT_EQ(texts.statusLine, "Next Event: none");
    EXPECT_EQ(texts.title, "Radio:   98.7 FM");
    facts.presetName = "Jazz";
    // 3600 seconds after 18:30 is 19:30, shown as 07:30 PM. The event goes to the status line
    // only; the title stays with the station.
    facts.nextEvent = NamedStart{"News", kFriday1830 + 3600};
    texts = status.Compose(facts);
    EXPECT_EQ(texts.statusLine, "Next Event: News, Fri, 01/08 @ 07:30 PM");
    EXPECT_EQ(texts.title, "Radio: Jazz  98.7 FM");
}

TEST_F(StatusTextTest, ARelayAddsItsStateToTheStatusLineAndTheTrayTip)
{
    StatusFacts facts = Idle(true);
    StatusTexts texts = status.Compose(facts);
    EXPECT_EQ(texts.trayTip, texts.title); // no relay: the texts as they always were
    facts.relay = "connected";
    texts = status.Compose(facts);
    EXPECT_EQ(texts.statusLine, "Next Event: none  [Icecast: connected]");
    EXPECT_EQ(texts.title, "Radio:   98.7 FM");
    EXPECT_EQ(texts.trayTip, "Radio:   98.7 FM\nIcecast: connected");
    // The status line keeps just the part before the colon, while the tray tip gives the whole
    // reason. The title never mentions the relay, so the tip equals the title only when there is
    // none.
    facts.relay = "not connected: the Icecast server refused the user name or password";
    facts.instantRecording = true;
    facts.instantStart = kFriday1830 - 60;
    texts = status.Compose(facts);
    EXPECT_EQ(texts.statusLine, "Instant Record: 1 min  [Icecast: not connected]");
    EXPECT_EQ(texts.trayTip, "Instant Record: 1 min\nIcecast: not connected: the Icecast server refused the "
                             "user name or password");
}

TEST_F(StatusTextTest, IdleWithoutRadioAlternatesWithAPendingEvent)
{
    // With no event pending there is nothing to alternate with, so repeated calls must give the
    // same text.
    StatusFacts facts = Idle(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status.Compose(facts).statusLine, "Korvo not connected.");
    facts.nextEvent = NamedStart{"News", kFriday1830 + 3600};
    // Each Compose call moves the alternation on, and the calls above already used it. The test
    // therefore accepts either order: the two texts must differ and each must be one of the two
    // allowed.
    const StatusTexts first = status.Compose(facts);
    const StatusTexts second = status.Compose(facts);
    EXPECT_NE(first.statusLine, second.statusLine);
    for (const StatusTexts& texts : {first, second}) {
        EXPECT_TRUE(texts.statusLine == "Korvo not connected." ||
                    texts.statusLine == "Next Event: News, Fri, 01/08 @ 07:30 PM")
            << texts.statusLine;
        EXPECT_EQ(texts.title, texts.statusLine);
    }
}

TEST_F(StatusTextTest, BusyCasesInTheirOrder)
{
    StatusFacts facts = Idle(true);
    facts.instantRecording = true;
    // Minutes are rounded to the nearest: 160 seconds show as 3 and 140 as 2.
    facts.instantStart = kFriday1830 - 160; // 2:40
    EXPECT_EQ(status.Compose(facts).statusLine, "Instant Record: 3 min");
    facts.instantStart = kFriday1830 - 140; // 2:20
    const StatusTexts texts = status.Compose(facts);
    EXPECT_EQ(texts.statusLine, "Instant Record: 2 min");
    EXPECT_EQ(texts.title, texts.statusLine);

    // The facts pile up from here without being cleared, which is what tests the precedence:
    // instantRecording is still true, yet the running event wins.
    facts.eventRunning = true;
    facts.runningEventName = "News";
    facts.elapsedMinutes = 4;
    facts.eventDuration = 30;
    EXPECT_EQ(status.Compose(facts).statusLine, "Event:  News --  98.7 FM -- 4 / 30 min");

    // A starting event outranks the running one, and a starting recording outranks both.
    facts.startingEventName = "News";
    facts.eventStarting = true;
    EXPECT_EQ(status.Compose(facts).statusLine, "Starting event News.  Buffering...");
    facts.recordingStarting = true;
    EXPECT_EQ(status.Compose(facts).statusLine, "Recording Starting.  Buffering...");
}

// The order is exact here because the status object is fresh: the file comes first, then the
// event. 86400 seconds earlier is the same time on Thursday.
TEST_F(StatusTextTest, RunningEventAlternatesWithTheFileBeingPlayed)
{
    StatusFacts facts = Idle(true);
    facts.eventRunning = true;
    facts.runningEventName = "News";
    facts.eventDuration = 30;
    facts.playingOtherFile = true;
    facts.drawerPlaying = NamedStart{"Old", kFriday1830 - 86400};
    const std::string first = status.Compose(facts).statusLine;
    const std::string second = status.Compose(facts).statusLine;
    EXPECT_EQ(first, "Playing file: Old, Thu, 01/07 @ 06:30 PM");
    EXPECT_EQ(second, "Event:  News --  98.7 FM -- 0 / 30 min");
}

// Open playback also outranks the "not connected" text, though the radio is closed. With no name
// known the line is empty; a file from the drawer wins over the last recorded name.
TEST_F(StatusTextTest, PlaybackNamesTheRecordOrTheLastEvent)
{
    StatusFacts facts = Idle(false);
    facts.playbackOpen = true;
    EXPECT_EQ(status.Compose(facts).statusLine, "");
    facts.lastRecordedName = "News";
    EXPECT_EQ(status.Compose(facts).statusLine, "Finishing Playing Event: News.");
    facts.drawerPlaying = NamedStart{"Old", kFriday1830};
    EXPECT_EQ(status.Compose(facts).statusLine, "Playing file: Old, Fri, 01/08 @ 06:30 PM");
}

// Ctrl changes what Left and Right do, from stepping presets to seeking. A key outside the table
// gives None, not an error.
TEST(ShortcutKeysTest, TableWithAndWithoutCtrl)
{
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Escape, false), ShortcutAction::CloseToTray);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Space, false), ShortcutAction::ToggleMute);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Up, true), ShortcutAction::VolumeUp);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Down, false), ShortcutAction::VolumeDown);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Right, false), ShortcutAction::NextPreset);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Right, true), ShortcutAction::SeekUp);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Left, false), ShortcutAction::PreviousPreset);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_Left, true), ShortcutAction::SeekDown);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_F9, false), ShortcutAction::TimeShiftPause);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_F8, false), ShortcutAction::SaveHeard);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_F7, false), ShortcutAction::ToggleEqualizer);
    EXPECT_EQ(CShortcutKeys::ActionFor(Qt::Key_A, false), ShortcutAction::None);
}

// Filter takes the key, whether it is pressed, and a handler. It is called without an object, so
// the Ctrl flag outlives a single call: a press must be matched by its release, as here, or later
// keys would still be seen with Ctrl.
TEST(ShortcutKeysTest, CtrlIsOneFlagFollowedByItsPressAndRelease)
{
    bool ctrlSeen = false;
    auto handle = [&](int, bool ctrl) {
        ctrlSeen = ctrl;
        return true;
    };
    EXPECT_TRUE(CShortcutKeys::Filter(Qt::Key_Control, true, handle));
    EXPECT_TRUE(CShortcutKeys::Filter(Qt::Key_Right, true, handle));
    EXPECT_TRUE(ctrlSeen);
    EXPECT_TRUE(CShortcutKeys::Filter(Qt::Key_Control, false, handle));
    // ctrlSeen is still true from the earlier press, so it turns false only if the handler really
    // runs again with the flag cleared.
    EXPECT_TRUE(CShortcutKeys::Filter(Qt::Key_Right, true, handle));
    EXPECT_FALSE(ctrlSeen);
    // Releases: the table's keys are swallowed, others go on.
    EXPECT_TRUE(CShortcutKeys::Filter(Qt::Key_Right, false, handle));
    EXPECT_FALSE(CShortcutKeys::Filter(Qt::Key_A, false, handle));
}

TEST(ShortcutKeysTest, PresetStepsWrapOverThePresetsOnly)
{
    // Entries: New Preset, Remove Preset, three presets.
    EXPECT_EQ(CShortcutKeys::NextPresetEntry(2, 5), 3);
    // Entries 0 and 1 are commands, so with five entries the presets are 2 to 4 and stepping wraps
    // between those. Starting on a command, next goes to the first preset and previous to the
    // last.
    EXPECT_EQ(CShortcutKeys::NextPresetEntry(4, 5), 2);
    EXPECT_EQ(CShortcutKeys::NextPresetEntry(0, 5), 2);
    EXPECT_EQ(CShortcutKeys::PreviousPresetEntry(2, 5), 4);
    EXPECT_EQ(CShortcutKeys::PreviousPresetEntry(0, 5), 4);
    EXPECT_EQ(CShortcutKeys::PreviousPresetEntry(4, 5), 3);
    // With two entries there are only the commands, and -1 says there is no preset to go to.
    EXPECT_EQ(CShortcutKeys::NextPresetEntry(0, 2), -1);
    EXPECT_EQ(CShortcutKeys::PreviousPresetEntry(0, 2), -1);
}

TEST(WindowPlacementTest, SavedPlaceOutsideTheWorkAreaGivesTwentyTwenty)
{
    // The rectangles give left, top, right and bottom: 100 to 470 is a width of 370. At 1240 only
    // 1280 - 1240 = 40 pixels of the window would show, and an empty saved rectangle falls back to
    // 20, 20 as well.
    const WindowRect work{0, 0, 1280, 1024};
    EXPECT_EQ(PlaceMainWindow({100, 200, 470, 426}, work), (WindowOrigin{100, 200}));
    EXPECT_EQ(PlaceMainWindow({3000, 200, 3370, 426}, work), (WindowOrigin{20, 20}));
    // Only the margin of 50 pixels is on screen: not enough.
    EXPECT_EQ(PlaceMainWindow({1240, 10, 1610, 236}, work), (WindowOrigin{20, 20}));
    EXPECT_EQ(PlaceMainWindow({}, work), (WindowOrigin{20, 20}));
    EXPECT_EQ(ScaledLength(370, 1.5), 555);
    // 226 * 1.375 is 310.75; the fraction is dropped, not rounded up.
    EXPECT_EQ(ScaledLength(226, 1.375), 310);
}

// One row: the engine's result, the scheduler's own reason (empty when it has none), and the text
// the user should get.
struct EventFailureCase {
    HResult result;
    const char* startFailure;
    const char* shown;
};

TEST(EventFailureTextTest, EngineReasonThenSchedulerReasonThenTheGenericAdvice)
{
    // The first row has both reasons and the engine's wins. E_FAIL says nothing specific, so the
    // second row falls to the scheduler's text. With that empty too, the generic advice appears,
    // even when the result is S_OK.
    const EventFailureCase cases[] = {
        {E_BROADCAST_NEEDS_WMA, "Unable to start the broadcast.", DescribeEngineError(E_BROADCAST_NEEDS_WMA)},
        {E_FAIL, "The folder /gone does not exist.", "The folder /gone does not exist."},
        {S_OK, "",
         "Unable to initialize radio for scheduled event.\nCheck that radio is properly connected."},
        {E_FAIL, "",
         "Unable to initialize radio for scheduled event.\nCheck that radio is properly connected."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.startFailure);
        EXPECT_EQ(EventFailureText(each.result, each.startFailure), each.shown);
    }
}

} // namespace
} // namespace korvo
