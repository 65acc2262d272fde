// Storage quality of the time-shift element: compressed qualities hold the
// span the engine sizes the buffer for, replay what was stored (checked by
// its dominant tone, since the codec changes the samples), and keep the live
// path untouched; quality 100 stays bit-exact PCM.
#include "circbuf/CircBufFactory.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlugin.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace korvo::circbuf {
namespace {

using test::ScopedEnv;
using test::TempDir;

constexpr GstClockTime kBufferTime = 50 * GST_MSECOND;
constexpr auto kWait = std::chrono::seconds(20);

// Tones the tests tell apart in what is replayed.
constexpr double kToneA = 500;
constexpr double kToneB = 1500;
constexpr double kToneC = 3000;
constexpr double kTones[] = {kToneA, kToneB, kToneC};

// Bytes per second the engine sizes the buffer for at each quality value:
// 1000 units of 1024 bytes per that many seconds.
struct Sizing {
    guint quality;
    double seconds; // per 1000 units of 1024 bytes
    double BytesPerSecond() const { return 1024.0 * 1000.0 / seconds; }
};
constexpr Sizing kSizings[] = {{0, 140}, {5, 120}, {40, 70}, {100, 5.5}};

struct Format {
    int rate;
    int channels;
    int Frames() const { return rate / 20; } // 50 ms
    int Bpf() const { return 2 * channels; }
};
constexpr Format kCapture{44100, 2};

// Power of one frequency in the first channel (Goertzel).
double Power(const std::vector<int16_t>& samples, const Format& f, double hz)
{
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / f.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < samples.size(); i += static_cast<size_t>(f.channels)) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The tone of kTones that dominates, or 0 for silence.
double DominantTone(const std::vector<int16_t>& samples, const Format& f)
{
    double best = 0, bestPower = 0;
    for (double hz : kTones) {
        const double p = Power(samples, f, hz);
        if (p > bestPower) {
            best = hz;
            bestPower = p;
        }
    }
    const double frames = static_cast<double>(samples.size()) / f.channels;
    // A full-scale quarter-amplitude tone gives about (frames * 8192 / 2)^2.
    return bestPower > std::pow(frames * 500, 2) ? best : 0;
}

struct HeardBuffer {
    std::vector<int16_t> samples;
    bool discont;
};

// appsrc ! CircBuf ! appsink (sync=false) for one quality and buffer size;
// tones go in 50 ms buffers, everything that reaches the sink is kept.
class Rig {
public:
    Rig(guint quality, guint bufferSize, Format format = kCapture) : format_(format)
    {
        pipeline_ = gst_pipeline_new("test");
        src_ = gst_element_factory_make("appsrc", "src");
        circbuf_ = gst_element_factory_make(kFactoryName, "CircBuf");
        GstElement* sink = gst_element_factory_make("appsink", "sink");
        EXPECT_TRUE(src_ && circbuf_ && sink);
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                            G_TYPE_INT, format.rate, "channels", G_TYPE_INT, format.channels,
                                            "layout", G_TYPE_STRING, "interleaved", nullptr);
        if (format.channels > 2)
            gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK, guint64(0), nullptr);
        g_object_set(src_, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        g_object_set(sink, "sync", FALSE, "wait-on-eos", FALSE, "drop", TRUE, "max-buffers", 1u, nullptr);
        g_object_set(circbuf_, kPropBufferSize, bufferSize, kPropQuality, quality, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_), src_, circbuf_, sink, nullptr);
        EXPECT_TRUE(gst_element_link_many(src_, circbuf_, sink, nullptr));
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(
            pad,
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            &Rig::Probe, this, nullptr);
        gst_object_unref(pad);
        EXPECT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }

    ~Rig()
    {
        EXPECT_EQ(gst_element_set_state(pipeline_, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
        gst_object_unref(pipeline_);
    }

    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    const Format& format() const { return format_; }

    // Feeds `count` buffers of a quarter-scale sine at hz, phase continuous.
    void Feed(double hz, int count)
    {
        const size_t bytes = static_cast<size_t>(format_.Frames()) * format_.Bpf();
        for (int i = 0; i < count; ++i) {
            std::vector<int16_t> samples(bytes / 2);
            for (int k = 0; k < format_.Frames(); ++k) {
                phase_ += 2 * std::numbers::pi * hz / format_.rate;
                const auto v = static_cast<int16_t>(8192 * std::sin(phase_));
                for (int c = 0; c < format_.channels; ++c)
                    samples[static_cast<size_t>(k * format_.channels + c)] = v;
            }
            GstBuffer* buf = gst_buffer_new_allocate(nullptr, bytes, nullptr);
            gst_buffer_fill(buf, 0, samples.data(), bytes);
            GST_BUFFER_PTS(buf) = fed_.size() * kBufferTime;
            GST_BUFFER_DURATION(buf) = kBufferTime;
            fed_.push_back(std::move(samples));
            ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(src_), buf), GST_FLOW_OK);
        }
    }
    // Feeds and waits until the element has taken all of it in.
    void FeedAndSettle(double hz, int count)
    {
        Feed(hz, count);
        ASSERT_TRUE(WaitUntil([&] { return covered_ >= fed_.size() * kBufferTime; }));
    }
    // Feeds one buffer and waits until one more buffer has been heard, so a
    // replay paced by the input keeps in step with it.
    void FeedOne(double hz)
    {
        const size_t heard = Heard().size();
        Feed(hz, 1);
        ASSERT_TRUE(WaitUntil([&] { return heard_.size() > heard; }));
    }

    void SetPosition(double percent) { g_object_set(circbuf_, kPropPositionPercent, percent, nullptr); }
    void SetPaused(bool paused) { g_object_set(circbuf_, kPropPaused, gboolean(paused), nullptr); }
    void SetQuality(guint quality) { g_object_set(circbuf_, kPropQuality, quality, nullptr); }
    double Position()
    {
        double p = -1;
        g_object_get(circbuf_, kPropPositionPercent, &p, nullptr);
        return p;
    }

    std::vector<HeardBuffer> Heard()
    {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    const std::vector<std::vector<int16_t>>& Fed() const { return fed_; }

    // The second reader: [from, to) of the stored span in reads of `chunk`
    // bytes, each waiting (bounded) for audio not yet readable.
    std::vector<int16_t> ReadStored(guint64 from, guint64 to, guint chunk)
    {
        GstStructure* stored = nullptr;
        g_object_get(circbuf_, kPropStored, &stored, nullptr);
        guint run = 0;
        gst_structure_get_uint(stored, "run", &run);
        gst_structure_free(stored);
        std::vector<int16_t> samples;
        for (guint64 pos = from; pos < to;) {
            GstBuffer* buf = nullptr;
            const auto max = static_cast<guint>(std::min<guint64>(chunk, to - pos));
            g_signal_emit_by_name(circbuf_, kSignalReadStored, run, pos, max, guint64{10 * GST_SECOND}, &buf);
            if (!buf || gst_buffer_get_size(buf) == 0) {
                ADD_FAILURE() << "nothing read at " << pos;
                if (buf)
                    gst_buffer_unref(buf);
                break;
            }
            const size_t n = gst_buffer_get_size(buf);
            samples.resize(samples.size() + n / 2);
            gst_buffer_extract(buf, 0, samples.data() + samples.size() - n / 2, n);
            pos += n;
            gst_buffer_unref(buf);
        }
        return samples;
    }

    // The dominant tone of each buffer heard from index `from` on.
    std::vector<double> Tones(size_t from)
    {
        std::vector<double> tones;
        const auto heard = Heard();
        for (size_t i = from; i < heard.size(); ++i)
            tones.push_back(DominantTone(heard[i].samples, format_));
        return tones;
    }

    // Seconds of audio replayed from position 0 before the audio fed after
    // the seek (tone C) comes out: the span the buffer held. Feeds one buffer
    // at a time, at most `limit`.
    double ReplayedSpan(int limit)
    {
        SetPosition(0.0);
        const size_t from = Heard().size();
        for (int i = 0; i < limit; ++i) {
            FeedOne(kToneC);
            if (::testing::Test::HasFatalFailure())
                return -1;
            const auto heard = Heard();
            double seconds = 0;
            for (size_t k = from; k < heard.size(); ++k) {
                if (DominantTone(heard[k].samples, format_) == kToneC)
                    return seconds;
                seconds += static_cast<double>(heard[k].samples.size()) / format_.channels / format_.rate;
            }
        }
        ADD_FAILURE() << "the audio fed after the seek never came out";
        return -1;
    }

private:
    bool WaitUntil(const std::function<bool()>& pred)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWait, pred);
    }

    static GstPadProbeReturn Probe(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<Rig*>(data);
        std::lock_guard lock(self->mutex_);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
            HeardBuffer h{std::vector<int16_t>(gst_buffer_get_size(buf) / 2),
                          GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_DISCONT)};
            gst_buffer_extract(buf, 0, h.samples.data(), h.samples.size() * 2);
            self->covered_ = std::max(self->covered_, GST_BUFFER_PTS(buf) + GST_BUFFER_DURATION(buf));
            self->heard_.push_back(std::move(h));
        } else if (GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info); ev && GST_EVENT_TYPE(ev) == GST_EVENT_GAP) {
            GstClockTime ts, dur;
            gst_event_parse_gap(ev, &ts, &dur);
            self->covered_ = std::max(self->covered_, ts + dur);
        }
        self->changed_.notify_all();
        return GST_PAD_PROBE_OK;
    }

    Format format_;
    GstElement* pipeline_ = nullptr;
    GstElement* src_ = nullptr;
    GstElement* circbuf_ = nullptr;
    double phase_ = 0;
    std::vector<std::vector<int16_t>> fed_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HeardBuffer> heard_;
    GstClockTime covered_ = 0;
};

// Counts the leading run of `tone` in `tones` from index `from`.
size_t RunOf(const std::vector<double>& tones, double tone, size_t from = 0)
{
    size_t n = 0;
    while (from + n < tones.size() && tones[from + n] == tone)
        ++n;
    return n;
}

class CircBufQualityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(korvo::test::LoadTestPlugin("libgstcircbuf.so")); }

    TempDir cacheHome_;
    ScopedEnv cacheEnv_{"XDG_CACHE_HOME", cacheHome_.path()};
};

TEST_F(CircBufQualityTest, LiveBuffersPassUnchangedAtEveryQuality)
{
    for (const Sizing& q : kSizings) {
        SCOPED_TRACE(q.quality);
        Rig rig(q.quality, kDefaultBufferSize);
        rig.FeedAndSettle(kToneA, 20);
        const auto heard = rig.Heard();
        ASSERT_EQ(heard.size(), 20u);
        for (size_t i = 0; i < heard.size(); ++i)
            EXPECT_EQ(heard[i].samples, rig.Fed()[i]) << i;
        EXPECT_DOUBLE_EQ(rig.Position(), 100.0);
    }
}

// A buffer sized for S seconds at a quality's sizing rate holds at least S
// seconds: fill it past that with tone A and a short B at the end, replay
// from position 0 and measure how much comes out before what followed.
TEST_F(CircBufQualityTest, ABufferSizedForSecondsHoldsThatManySeconds)
{
    constexpr double kSeconds = 3.0;
    for (const Sizing& q : kSizings) {
        SCOPED_TRACE(q.quality);
        Rig rig(q.quality, static_cast<guint>(std::ceil(kSeconds * q.BytesPerSecond())));
        rig.FeedAndSettle(kToneA, static_cast<int>((kSeconds + 1.5) * 20));
        rig.FeedAndSettle(kToneB, 10);
        const size_t from = rig.Heard().size();
        const double held = rig.ReplayedSpan(static_cast<int>(kSeconds * 20) + 40);
        // The first input after the seek overwrites the oldest 50 ms before
        // the replay starts, and one more buffer may go the same way as the
        // replay keeps in step with the input.
        EXPECT_GE(held, kSeconds - 0.1);
        EXPECT_LT(held, kSeconds + 0.5); // the buffer did wrap
        const auto tones = rig.Tones(from);
        const size_t a = RunOf(tones, kToneA, 1); // the first may be damaged by warm-up
        EXPECT_GE(a, static_cast<size_t>((kSeconds - 0.5) * 20) - 3);
        EXPECT_GE(RunOf(tones, kToneB, 1 + a), 9u); // then the marker, in order
        EXPECT_TRUE(rig.Heard()[from].discont);
    }
}

TEST_F(CircBufQualityTest, AHigherQualityKeepsMoreAudioDataPerSecond)
{
    constexpr guint kBytes = 40000;
    double previous = 0;
    for (const Sizing& q : kSizings) {
        SCOPED_TRACE(q.quality);
        Rig rig(q.quality, kBytes);
        rig.FeedAndSettle(kToneA, 130); // 6.5 s, more than any quality holds
        rig.FeedAndSettle(kToneB, 4);
        const double held = rig.ReplayedSpan(150);
        ASSERT_GT(held, 0);
        const double bytesPerSecond = kBytes / held;
        EXPECT_GT(bytesPerSecond, previous * 1.05);
        previous = bytesPerSecond;
    }
}

// Position 0 replays tone A then tone B in the order stored; 100 returns to
// the live buffers themselves. Formats cover the resampled and the native
// codec rate and mono.
TEST_F(CircBufQualityTest, CompressedReplayGivesBackWhatWasStoredInOrder)
{
    const Format formats[] = {kCapture, {48000, 1}, {16000, 2}};
    for (const Format& f : formats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.channels << " channels");
        Rig rig(kDefaultQuality, kDefaultBufferSize, f);
        rig.FeedAndSettle(kToneA, 20);
        rig.FeedAndSettle(kToneB, 20);
        rig.SetPosition(0.0);
        EXPECT_DOUBLE_EQ(rig.Position(), 0.0);
        for (int i = 0; i < 45; ++i)
            rig.FeedOne(kToneC);
        const auto tones = rig.Tones(40);
        const size_t a = RunOf(tones, kToneA);
        const size_t b = RunOf(tones, kToneB, a);
        EXPECT_GE(a, 19u);
        EXPECT_LE(a, 21u);
        EXPECT_GE(b, 19u);
        EXPECT_LE(b, 21u);
        EXPECT_EQ(tones.at(a + b + 1), kToneC);
        EXPECT_TRUE(rig.Heard()[40].discont);

        rig.SetPosition(100.0);
        const size_t live = rig.Heard().size();
        rig.FeedAndSettle(kToneA, 3);
        const auto heard = rig.Heard();
        ASSERT_EQ(heard.size(), live + 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(heard[live + i].samples, rig.Fed()[rig.Fed().size() - 3 + i]);
    }
}

// The second reader decodes records on its own: reads in any chunk size
// join into the same audio as one long read, and the tones come back in
// the order and lengths stored, while play out replays from the start.
TEST_F(CircBufQualityTest, CompressedStoredAudioReadsTheSameInAnyChunks)
{
    Rig rig(kDefaultQuality, kDefaultBufferSize);
    rig.FeedAndSettle(kToneA, 20);
    rig.FeedAndSettle(kToneB, 20);
    rig.FeedAndSettle(kToneC, 2); // makes the last B record readable
    rig.SetPosition(0.0);
    const auto bytes = static_cast<guint64>(kCapture.Frames() * kCapture.Bpf());
    const std::vector<int16_t> whole = rig.ReadStored(0, 40 * bytes, 40 * bytes);
    ASSERT_EQ(whole.size(), 40 * bytes / 2);
    for (const guint chunk : {4u * 7u, 3528u, 8820u, 65536u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(rig.ReadStored(0, 40 * bytes, chunk), whole);
    }
    // Started in the middle: the decoder warms up on the record before.
    const std::vector<int16_t> tail = rig.ReadStored(25 * bytes, 40 * bytes, 8820);
    std::vector<double> tones;
    for (size_t at = 0; at + bytes / 2 <= whole.size(); at += bytes / 2)
        tones.push_back(DominantTone({whole.begin() + at, whole.begin() + at + bytes / 2}, kCapture));
    EXPECT_EQ(RunOf(tones, kToneA), 20u);
    EXPECT_EQ(RunOf(tones, kToneB, 20), 20u);
    EXPECT_EQ(DominantTone({tail.begin(), tail.begin() + bytes / 2}, kCapture), kToneB);
    rig.FeedOne(kToneC);
    EXPECT_EQ(DominantTone(rig.Heard().back().samples, kCapture), kToneA); // play out went on from the start
}

// Paused in the middle of a record: the replay resumes with what came in
// during the pause.
TEST_F(CircBufQualityTest, CompressedResumeContinuesWhereThePauseStopped)
{
    Rig rig(kDefaultQuality, kDefaultBufferSize);
    rig.FeedAndSettle(kToneA, 9); // 450 ms: not a whole number of 20 ms records
    rig.SetPaused(true);
    rig.FeedAndSettle(kToneB, 10);
    EXPECT_NEAR(rig.Position(), 9.0 / 19.0 * 100.0, 0.5);
    rig.SetPaused(false);
    for (int i = 0; i < 14; ++i)
        rig.FeedOne(kToneC);
    const auto tones = rig.Tones(9);
    const size_t b = RunOf(tones, kToneB);
    EXPECT_GE(b, 9u);
    EXPECT_LE(b, 11u);
    EXPECT_EQ(tones.at(b + 1), kToneC);
}

TEST_F(CircBufQualityTest, ANewQualityWhileRunningStartsTheStoreAfresh)
{
    Rig rig(kDefaultQuality, kDefaultBufferSize);
    rig.FeedAndSettle(kToneA, 10);
    rig.SetQuality(40);
    EXPECT_DOUBLE_EQ(rig.Position(), 100.0); // nothing stored any more
    rig.FeedAndSettle(kToneB, 10);
    rig.SetPosition(0.0);
    for (int i = 0; i < 12; ++i)
        rig.FeedOne(kToneC);
    const auto tones = rig.Tones(20);
    EXPECT_GE(RunOf(tones, kToneB), 9u); // the older A is gone
    EXPECT_EQ(std::count(tones.begin(), tones.end(), kToneA), 0);
}

// Quality 100, and inputs the codec does not take (more than two channels),
// replay the stored samples bit for bit.
TEST_F(CircBufQualityTest, PcmStorageReplaysBitExact)
{
    struct Case {
        guint quality;
        Format format;
    };
    const Case cases[] = {{100, kCapture}, {kDefaultQuality, {44100, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "quality " << c.quality << ", " << c.format.channels << " channels");
        Rig rig(c.quality, kDefaultBufferSize, c.format);
        rig.FeedAndSettle(kToneA, 10);
        rig.FeedAndSettle(kToneB, 10);
        rig.SetPosition(0.0);
        for (int i = 0; i < 20; ++i)
            rig.FeedOne(kToneC);
        const auto heard = rig.Heard();
        std::vector<int16_t> replayed, stored;
        for (size_t i = 20; i < heard.size(); ++i)
            replayed.insert(replayed.end(), heard[i].samples.begin(), heard[i].samples.end());
        for (size_t i = 0; i < 20; ++i)
            stored.insert(stored.end(), rig.Fed()[i].begin(), rig.Fed()[i].end());
        ASSERT_GE(replayed.size(), stored.size());
        replayed.resize(stored.size());
        EXPECT_TRUE(replayed == stored);
    }
}

} // namespace
} // namespace korvo::circbuf
