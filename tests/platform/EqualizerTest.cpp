// The equaliser's presets and limits every front end shares.
#include "platform/Equalizer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korvo {
namespace {

// Checks the equaliser's plain value functions, with no audio involved. WithEqualizerPreset turns
// a preset into settings and MatchingEqualizerPreset goes back from settings to a preset, so the
// tests play one against the other.
TEST(EqualizerTest, GainsClampToTwelveDecibelsInTenths)
{
    struct Case {
        double in;
        double out;
    };
    // Gains round to the nearest tenth, so 3.14 gives 3.1. Infinities land on the limits, while
    // NaN, which no comparison can clamp, becomes 0.
    const Case cases[] = {
        {0.0, 0.0},
        {12.0, 12.0},
        {-12.0, -12.0},
        {12.04, 12.0},
        {30.0, 12.0},
        {-99.5, -12.0},
        {3.14, 3.1},
        {-0.04, 0.0},
        {std::numeric_limits<double>::infinity(), 12.0},
        {-std::numeric_limits<double>::infinity(), -12.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases) {
        const double out = ClampEqualizerGain(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit shows whether -0.04 was
        // rounded to a negative zero.
        EXPECT_FALSE(std::signbit(out) && out == 0.0) << "no negative zero from " << c.in;
    }
}

TEST(EqualizerTest, PresetsAreNamedFoundAndMatched)
{
    for (int i = 0; i < kEqualizerPresetCount; ++i) {
        const auto preset = static_cast<EqualizerPreset>(i);
        EXPECT_EQ(ParseEqualizerPreset(EqualizerPresetName(preset)), preset) << EqualizerPresetName(preset);
        // Custom has no curve to apply and match back; only its name makes the round trip.
        if (preset == EqualizerPreset::Custom)
            continue;
        const EqualizerSettings chosen = WithEqualizerPreset({}, preset);
        EXPECT_EQ(MatchingEqualizerPreset(chosen), preset);
        for (const double gain : chosen.gainsDb)
            EXPECT_LE(std::abs(gain), kEqualizerMaxGainDb);
    }
    EXPECT_EQ(ParseEqualizerPreset("speech/am"), EqualizerPreset::SpeechAm);
    EXPECT_EQ(ParseEqualizerPreset("Loudness"), std::nullopt);
    EXPECT_EQ(EqualizerPresetCurve(EqualizerPreset::Custom), std::nullopt);
    EXPECT_EQ(WithEqualizerPreset({}, EqualizerPreset::Flat), EqualizerSettings{});
}

TEST(EqualizerTest, ChoosingAPresetKeepsTheLatchAndCustomKeepsTheGains)
{
    EqualizerSettings mine;
    mine.on = true;
    mine.preampDb = -1.5;
    mine.gainsDb[3] = 4.0;
    // A preamp of -1.5 dB with a single band at 4.0 fits no preset's curve, so the match falls
    // back to Custom.
    EXPECT_EQ(MatchingEqualizerPreset(mine), EqualizerPreset::Custom);

    const EqualizerSettings bass = WithEqualizerPreset(mine, EqualizerPreset::Bass);
    EXPECT_TRUE(bass.on);
    EXPECT_EQ(bass.preset, EqualizerPreset::Bass);
    EXPECT_GT(bass.gainsDb[0], 0.0);
    EXPECT_LT(bass.preampDb, 0.0) << "a boosting preset keeps headroom";

    // Going from Bass to Custom changes the label but keeps the Bass curve as the starting point.
    const EqualizerSettings custom = WithEqualizerPreset(bass, EqualizerPreset::Custom);
    EXPECT_EQ(custom.gainsDb, bass.gainsDb);
    EXPECT_EQ(custom.preampDb, bass.preampDb);
    EXPECT_EQ(custom.preset, EqualizerPreset::Custom);
}

} // namespace
} // namespace korvo
