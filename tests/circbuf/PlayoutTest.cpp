// The time-shift element's play-out arithmetic, without a pipeline.
#include "circbuf/Playout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvo::circbuf {
namespace {

// Two channels of two bytes each, so one second at 44100 Hz is 176400 bytes.
constexpr gint kFrame = 4; // S16LE stereo

// Bytes are divided into whole frames first: 8823 / 4 gives 2205 frames, the same 50 ms as 8820
// bytes. A frame size or rate of zero yields 0 instead of a division by zero.
TEST(PlayoutTest, BytesBecomeTimeInWholeFramesAndNothingBeforeTheFormatIsKnown)
{
    EXPECT_EQ(GST_SECOND, BytesToTime(176400, kFrame, 44100));
    EXPECT_EQ(50 * GST_MSECOND, BytesToTime(8820, kFrame, 44100));
    EXPECT_EQ(BytesToTime(8820, kFrame, 44100), BytesToTime(8823, kFrame, 44100)); // a part frame is no time
    EXPECT_EQ(0u, BytesToTime(8820, 0, 44100));
    EXPECT_EQ(0u, BytesToTime(8820, kFrame, 0));
    // An hour of 48 kHz stereo does not overflow.
    EXPECT_EQ(3600 * GST_SECOND, BytesToTime(3600ull * 192000, kFrame, 48000));
}

// The reverse conversion also rounds down: 50 ms at 44100 Hz is 2205 frames, or 8820 bytes.
// GST_CLOCK_TIME_NONE is the largest 64-bit value and must be caught before it is taken for a
// length.
TEST(PlayoutTest, TimeBecomesBytesInWholeFramesAndNothingBeforeTheFormatIsKnown)
{
    struct Case {
        GstClockTime time;
        gint frame;
        gint rate;
        guint64 bytes;
    } cases[] = {{GST_SECOND, kFrame, 44100, 176400},
                 {50 * GST_MSECOND, kFrame, 44100, 8820},
                 {GST_SECOND / 44100 / 2, kFrame, 44100, 0}, // half a frame is no frame
                 {3600 * GST_SECOND, kFrame, 48000, 3600ull * 192000},
                 {GST_SECOND, 0, 44100, 0},
                 {GST_SECOND, kFrame, 0, 0},
                 {GST_CLOCK_TIME_NONE, kFrame, 44100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, TimeToBytes(c.time, c.frame, c.rate)) << c.time;
}

// Position 1250 lies 250 bytes into a 1000-byte span, hence 25 percent. Positions outside are
// clamped, and an empty span, which offers nothing to divide by, reads as 100.
TEST(PlayoutTest, PositionPercentRunsFromTheOldestToLive)
{
    const StoredSpan span{1000, 2000, kFrame};
    struct Case {
        guint64 position;
        double percent;
    } cases[] = {{500, 0.0},   {1000, 0.0},   {1250, 25.0}, {1500, 50.0},
                 {1999, 99.9}, {2000, 100.0}, {3000, 100.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.percent, PositionPercent(span, c.position), 1e-9) << c.position;
    EXPECT_EQ(100.0, PositionPercent({0, 0, kFrame}, 0)); // nothing stored is live
}

// 25 percent gives 1250, rounded down to 1248, a multiple of four.
TEST(PlayoutTest, APercentageLandsOnAGranuleInsideTheSpan)
{
    const StoredSpan frames{1000, 2000, kFrame};
    struct Case {
        double percent;
        guint64 position;
    } cases[] = {{0.0, 1000},   {-5.0, 1000},  {25.0, 1248}, {50.0, 1500},
                 {99.99, 1996}, {100.0, 2000}, {150.0, 2000}};
    for (const Case& c : cases) {
        const auto position = PositionForPercent(frames, c.percent);
        ASSERT_TRUE(position) << c.percent;
        EXPECT_EQ(c.position, *position) << c.percent;
    }
    // Compressed audio is entered at a record boundary, never before the oldest.
    const StoredSpan records{3528 * 3 + 100, 3528 * 10, 3528};
    EXPECT_EQ(3528u * 3 + 100, *PositionForPercent(records, 0.0));
    EXPECT_EQ(3528u * 6, *PositionForPercent(records, 50.0));
    EXPECT_FALSE(PositionForPercent(frames, std::nan("")));
    EXPECT_EQ(0u, *PositionForPercent({0, 0, kFrame}, 30.0));
}

// Offsets count from the oldest byte and round like percentages: 999 gives 1999, then 1996. With
// records, 10 gives 10694, rounds to 10584 and is raised to 10684.
TEST(PlayoutTest, AnOffsetLandsOnAGranuleAndPastTheEndIsLive)
{
    const StoredSpan frames{1000, 2000, kFrame};
    struct Case {
        guint64 offset;
        guint64 position;
    } cases[] = {{0, 1000}, {250, 1248}, {999, 1996}, {1000, 2000}, {5000, 2000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.position, PositionAtOffset(frames, c.offset)) << c.offset;
    const StoredSpan records{3528 * 3 + 100, 3528 * 10, 3528};
    EXPECT_EQ(3528u * 3 + 100, PositionAtOffset(records, 10)); // never before the oldest
    EXPECT_EQ(0u, PositionAtOffset({0, 0, kFrame}, 30));
}

// Sizes round down to whole frames, but never below one, so an incoming size of 0 or 2 still makes
// progress.
TEST(PlayoutTest, ChunksAreWholeFramesOfTheIncomingSizeWithinTheirLimits)
{
    EXPECT_EQ(8820u, ChunkSize(8820, kFrame, 65536));
    EXPECT_EQ(8820u, ChunkSize(8822, kFrame, 65536));
    EXPECT_EQ(4u, ChunkSize(2, kFrame, 65536));
    EXPECT_EQ(65536u, ChunkSize(1 << 20, kFrame, 65536));
    EXPECT_EQ(6u, ChunkSize(0, 6, 65536));
}

// The later of the two times wins. A missing time stamp needs its own check, because as the
// largest 64-bit value it would win a plain comparison.
TEST(PlayoutTest, ALiveBufferKeepsItsTimeUnlessThatWouldGoBackwards)
{
    EXPECT_EQ(5 * GST_SECOND, LiveTimestamp(5 * GST_SECOND, 4 * GST_SECOND));
    EXPECT_EQ(6 * GST_SECOND, LiveTimestamp(5 * GST_SECOND, 6 * GST_SECOND));
    EXPECT_EQ(6 * GST_SECOND, LiveTimestamp(GST_CLOCK_TIME_NONE, 6 * GST_SECOND));
}

} // namespace
} // namespace korvo::circbuf
