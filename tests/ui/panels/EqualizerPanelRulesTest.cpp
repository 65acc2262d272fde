// The equaliser panel's rules without widgets: faders and gains, presets,
// the latch, clamping, captions and where the panel docks.
#include "ui/panels/EqualizerPanelRules.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

namespace Rules = EqualizerPanelRules;

TEST(EqualizerPanelRulesTest, FadersRunInTenthsOfADecibelAndClampAtTwelve)
{
    struct Case {
        int position;
        double gain;
        int shown; // the position the gain is shown at again
    };
    // Position 35 gives 3.5 dB and is shown at 35 again. Position 500 would be 50 dB, is held at
    // 12.0 and so comes back as 120; -999 likewise ends at -120.
    const Case cases[] = {{0, 0.0, 0},    {120, 12.0, 120}, {-120, -12.0, -120}, {35, 3.5, 35},
                          {-5, -0.5, -5}, {500, 12.0, 120}, {-999, -12.0, -120}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Rules::GainFor(c.position), c.gain) << c.position;
        EXPECT_EQ(Rules::FaderPositionFor(Rules::GainFor(c.position)), c.shown) << c.position;
    }
    // The way back clamps on its own too: 40 dB would otherwise put the fader at 400.
    EXPECT_EQ(Rules::FaderPositionFor(40.0), Rules::kFaderMaximum);
}

TEST(EqualizerPanelRulesTest, MovingAFaderChangesItsBandAloneAndMakesTheCurveCustom)
{
    // Starts from default settings with the latch on, so the checks below can also show that
    // moving a fader leaves the latch on.
    EqualizerSettings settings =
        Rules::ChoosePreset(Rules::SetLatch({}, true), static_cast<int>(EqualizerPreset::Bass));
    ASSERT_EQ(settings.preset, EqualizerPreset::Bass);

    // Fader 0 is the preamp, so a band's index in gainsDb is its fader number less one: fader 3
    // changes gainsDb[2].
    const EqualizerSettings moved = Rules::MoveFader(settings, 3, 60); // band 2, 125 Hz, to +6 dB
    EXPECT_EQ(moved.gainsDb[2], 6.0);
    EXPECT_EQ(moved.preset, EqualizerPreset::Custom);
    EXPECT_TRUE(moved.on);
    for (std::size_t band = 0; band < moved.gainsDb.size(); ++band) {
        if (band != 2) {
            EXPECT_EQ(moved.gainsDb[band], settings.gainsDb[band]) << band;
        }
    }
    EXPECT_EQ(moved.preampDb, settings.preampDb);
    EXPECT_EQ(Rules::FaderPosition(moved, 3), 60);

    // Back where the preset had it: the preset's name again.
    const EqualizerSettings back = Rules::MoveFader(moved, 3, Rules::FaderPosition(settings, 3));
    // The settings passed in said Custom, so the name Bass has to be found again from the gains
    // matching that preset's curve.
    EXPECT_EQ(back.preset, EqualizerPreset::Bass);

    // -300 asks for -30 dB; the preamp has the same -12 dB floor as the bands.
    const EqualizerSettings preamp = Rules::MoveFader(settings, Rules::kPreampFader, -300);
    EXPECT_EQ(preamp.preampDb, -12.0);
    // Valid faders end at kFaderCount - 1; a number beyond that returns the settings unchanged.
    EXPECT_EQ(Rules::MoveFader(settings, Rules::kFaderCount, 50), settings) << "no such fader";
}

TEST(EqualizerPanelRulesTest, TheComboListsThePresetsAndCustomKeepsTheCurve)
{
    // The order matters: ChoosePreset takes the same index, so entry 0 here is the Flat curve
    // chosen below.
    const char* const expected[] = {"Flat", "Speech/AM", "Music", "Bass", "Treble", "Custom"};
    for (int i = 0; i < kEqualizerPresetCount; ++i)
        EXPECT_EQ(Rules::PresetEntry(i), expected[i]);
    EXPECT_EQ(Rules::PresetEntry(kEqualizerPresetCount), "");

    const EqualizerSettings mine = Rules::MoveFader(Rules::SetLatch({}, true), 6, 45);
    // Custom has no curve of its own, so choosing it keeps the gains already set, here 4.5 dB in
    // gainsDb[5].
    const EqualizerSettings custom = Rules::ChoosePreset(mine, static_cast<int>(EqualizerPreset::Custom));
    EXPECT_EQ(custom.gainsDb, mine.gainsDb);
    const EqualizerSettings flat = Rules::ChoosePreset(mine, 0);
    EXPECT_EQ(flat.gainsDb, EqualizerSettings{}.gainsDb);
    EXPECT_TRUE(flat.on) << "a preset leaves the latch alone";
    // An index outside the list, on either side, changes nothing.
    EXPECT_EQ(Rules::ChoosePreset(mine, -1), mine);
    EXPECT_EQ(Rules::ChoosePreset(mine, 99), mine);
    EXPECT_FALSE(Rules::SetLatch(flat, false).on);
}

TEST(EqualizerPanelRulesTest, CaptionsNamesAndTipsOfTheFaders)
{
    struct Case {
        int fader;
        const char* caption;
        const char* name;
    };
    // Faders run from 0, the preamp, to 10, the last band; 11 is the first number past the end and
    // gets empty texts.
    const Case cases[] = {{0, "Pre", "Preamp"}, {1, "31", "31 Hz"},    {5, "500", "500 Hz"},
                          {6, "1k", "1 kHz"},   {10, "16k", "16 kHz"}, {11, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Rules::FaderCaption(c.fader), c.caption);
        EXPECT_EQ(Rules::FaderName(c.fader), c.name);
    }
    EqualizerSettings settings;
    // Band index 5 is fader 6, the 1 kHz one whose tip is read below.
    settings.gainsDb[5] = 3.5;
    settings.preampDb = -2.0;
    EXPECT_EQ(Rules::FaderTip(6, settings), "1 kHz: +3.5 dB");
    // GainText takes a fader position, not decibels: 120 reads as 12.0 dB. The sign is written for
    // zero as well, as the 31 Hz tip shows.
    EXPECT_EQ(Rules::GainText(120), "+12.0 dB");
    EXPECT_EQ(Rules::GainText(-5), "-0.5 dB");
    EXPECT_EQ(Rules::FaderTip(0, settings), "Preamp: -2.0 dB");
    EXPECT_EQ(Rules::FaderTip(1, settings), "31 Hz: +0.0 dB");
}

TEST(EqualizerPanelRulesTest, DocksUnderTheTimeShiftPanelWhileItIsShownElseUnderTheMainWindow)
{
    const QRect main(100, 50, 370, 226);
    const QSize panel(340, 140);
    // Centred below the main window: x is 100 + (370 - 340) / 2 = 115, y is 50 + 226 = 276.
    EXPECT_EQ(Rules::DockedTopLeft(main, std::nullopt, panel), QPoint(115, 276));
    const QRect timeShift(115, 276, 340, 110);
    // With the time-shift panel shown, its rectangle is the one to dock under: y is 276 + 110 =
    // 386, and equal widths leave x at 115.
    EXPECT_EQ(Rules::DockedTopLeft(main, timeShift, panel), QPoint(115, 386));
    // The large look: both grow, the stack stays centred.
    const QRect largeMain(0, 0, 555, 313);
    // Half the spare width is (555 - 510) / 2 = 22.5, and the half pixel is dropped.
    EXPECT_EQ(Rules::DockedTopLeft(largeMain, std::nullopt, QSize(510, 193)), QPoint(22, 313));
}

} // namespace
} // namespace korvo
