// The last seconds of audio kept for a stream's first listener: the span
// kept, copies independent of the capture's buffers, and samples it cannot
// measure left out.
#include "audio/RecentAudio.h"

#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <vector>

namespace korvo::test {
namespace {

constexpr std::uint64_t kSecond = 1000ull * 1000 * 1000;

// `ms` of 16-bit stereo at 44.1 kHz, every byte `fill`.
GstPtr<GstSample> Pcm(int ms, guint8 fill, bool withCaps = true)
{
    const gsize bytes = static_cast<gsize>(44100 * 4 * ms / 1000);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_memset(buffer, 0, fill, bytes);
    GstCaps* caps = withCaps ? gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=44100,"
                                                    "channels=2")
                             : nullptr;
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_buffer_unref(buffer);
    if (caps)
        gst_caps_unref(caps);
    return Adopt(sample);
}

std::vector<guint8> FirstBytes(const CRecentAudio& recent)
{
    std::vector<guint8> bytes;
    recent.ForEach([&bytes](GstSample* sample) {
        guint8 first = 0;
        gst_buffer_extract(gst_sample_get_buffer(sample), 0, &first, 1);
        bytes.push_back(first);
    });
    return bytes;
}

TEST(RecentAudioTest, KeepsTheSpanOldestFirstAndLetsGoOfOlderAudio)
{
    gst_init(nullptr, nullptr);
    CRecentAudio recent(3 * kSecond);
    for (guint8 i = 1; i <= 10; ++i)
        recent.Add(Pcm(500, i).get());
    // 3 s of half-second samples: the last six, the oldest first.
    EXPECT_EQ((std::vector<guint8>{5, 6, 7, 8, 9, 10}), FirstBytes(recent));
    EXPECT_EQ(3 * kSecond, recent.HeldNs());

    // A sample longer than the span is kept alone.
    recent.Add(Pcm(4000, 11).get());
    EXPECT_EQ((std::vector<guint8>{11}), FirstBytes(recent));
    recent.Clear();
    EXPECT_EQ(0u, recent.HeldNs());
    EXPECT_TRUE(FirstBytes(recent).empty());
}

TEST(RecentAudioTest, KeepsCopiesAndLeavesOutWhatItCannotMeasure)
{
    gst_init(nullptr, nullptr);
    CRecentAudio recent(3 * kSecond);
    auto captured = Pcm(100, 7);
    recent.Add(captured.get());
    // The capture reuses its buffer: what is kept does not change with it.
    gst_buffer_memset(gst_sample_get_buffer(captured.get()), 0, 9, 1);
    EXPECT_EQ((std::vector<guint8>{7}), FirstBytes(recent));

    recent.Add(Pcm(100, 8, false).get()); // no caps: no duration
    recent.Add(Pcm(0, 8).get());          // nothing in it
    EXPECT_EQ((std::vector<guint8>{7}), FirstBytes(recent));
}

} // namespace
} // namespace korvo::test
