// The storage formats behind the quality values, and the engine's buffer
// sizing held against them over long spans.
#include "circbuf/StorageFormat.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvo::circbuf {
namespace {

TEST(StorageFormat, QualityValuesPickTheNearestLowerTier)
{
    struct Case {
        unsigned quality;
        int bitrate;
        uint64_t recordBytes;
    };
    const Case cases[] = {{0, 56000, 142},   {4, 56000, 142},   {5, 64000, 162}, {39, 64000, 162},
                          {40, 112000, 282}, {99, 112000, 282}, {100, 0, 4}};
    for (const Case& c : cases) {
        const StorageFormat f = ChooseStorageFormat(c.quality, 44100, 2);
        EXPECT_EQ(f.bitrate, c.bitrate) << c.quality;
        EXPECT_EQ(f.recordBytes, c.recordBytes) << c.quality;
        EXPECT_EQ(f.Compressed(), c.bitrate > 0) << c.quality;
    }
    const StorageFormat f = ChooseStorageFormat(5, 44100, 2);
    EXPECT_EQ(f.recordFrames, 882);
    EXPECT_EQ(f.recordPcmBytes, 882u * 4);
}

TEST(StorageFormat, InputsTheCodecPathDoesNotTakeStayPcm)
{
    struct Case {
        int rate;
        int channels;
    };
    const Case cases[] = {{44100, 3}, {44100, 6}, {11025, 2}, {11025, 1}};
    for (const Case& c : cases) {
        const StorageFormat f = ChooseStorageFormat(5, c.rate, c.channels);
        EXPECT_FALSE(f.Compressed()) << c.rate << " Hz, " << c.channels;
        EXPECT_EQ(f.recordBytes, 2u * static_cast<unsigned>(c.channels));
    }
    EXPECT_TRUE(ChooseStorageFormat(5, 48000, 1).Compressed());
    EXPECT_TRUE(ChooseStorageFormat(5, 16000, 2).Compressed());
    EXPECT_TRUE(ChooseStorageFormat(5, 22050, 1).Compressed()); // 441 frames per record
}

// The engine asks for m x 60 / d x 1000 units of 1024 bytes; whole records of
// that many bytes must hold at least the m minutes.
TEST(StorageFormat, TheSizeTheEngineChoosesHoldsItsMinutes)
{
    struct Sizing {
        unsigned quality;
        double seconds;
    };
    const Sizing sizings[] = {{0, 140}, {5, 120}, {40, 70}, {100, 5.5}};
    for (const Sizing& s : sizings) {
        const StorageFormat f = ChooseStorageFormat(s.quality, 44100, 2);
        for (double minutes : {1.0, 30.0, 240.0}) {
            const auto units = static_cast<uint64_t>(minutes * 60 / s.seconds * 1000);
            const uint64_t records = units * 1024 / f.recordBytes;
            const double held = static_cast<double>(records * f.recordPcmBytes) / (44100 * 4);
            EXPECT_GE(held, minutes * 60) << "quality " << s.quality << ", " << minutes << " min";
        }
    }
    // Quality index 1 (value 5) and 30 minutes: 15360000 bytes, over 30 minutes.
    const StorageFormat f = ChooseStorageFormat(5, 44100, 2);
    EXPECT_GE(15360000 / f.recordBytes / kRecordsPerSecond, 30u * 60);
}

} // namespace
} // namespace korvo::circbuf
