// The one table of band ranges: what the tuning slider reaches, what a
// status report may move the radio to, and which band uses which range.

#include "platform/Band.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(BandRange, FmAndAmAreTheTuningSlidersRanges)
{
    // FM: 0.1 MHz steps from 87.9 to 108.0 MHz, so that the slider's odd
    // channels (87.9-107.9) and even ones (88.0-108.0) are all in it; AM:
    // 118 steps of 10 kHz from 530 kHz (position 47 is 1000 kHz).
    EXPECT_EQ(kFmRange.StepCount(), 201);
    EXPECT_EQ(kFmRange.minKHz + 200 * kFmRange.stepKHz, 107900);
    EXPECT_EQ(kFmRange.maxKHz, 108000);
    EXPECT_EQ(kAmRange.StepCount(), 118);
    EXPECT_EQ(kAmRange.minKHz + 47 * kAmRange.stepKHz, 1000);
    EXPECT_TRUE(kFmRange.Contains(kFmRange.defaultKHz));
    EXPECT_TRUE(kAmRange.Contains(kAmRange.defaultKHz));
}

TEST(BandRange, EdgesAreInsideAndTheirNeighboursOutside)
{
    struct Case {
        int band;
        int kHz;
        bool inside;
    };
    const Case cases[] = {
        {kBandFM, 87900, true}, {kBandFM, 108000, true}, {kBandFM, 87800, false}, {kBandFM, 108100, false},
        {kBandAM, 530, true},   {kBandAM, 1710, true},   {kBandAM, 520, false},   {kBandAM, 1720, false},
        {kBandSW, 1000, true},  {kBandMW, 98700, false}, // every AM-type band uses AM's range
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBandRange(c.band).Contains(c.kHz), c.inside) << c.band << " " << c.kHz;
}

} // namespace
} // namespace korvo
