#include "circbuf/CircBufFactory.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlugin.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvo::circbuf {
namespace {

using test::ScopedEnv;
using test::TempDir;

// One buffer is 2205 frames of two 16-bit samples, 8820 bytes, and lasts exactly 50 ms. Twenty of
// them make one second, or 176400 bytes, which keeps the percentages and time stamps expected
// below free of rounding.
constexpr guint kFrames = 2205; // 50 ms at 44100 Hz
constexpr guint kBufferBytes = kFrames * 4;
constexpr GstClockTime kBufferTime = 50 * GST_MSECOND;
constexpr auto kWait = std::chrono::seconds(10);

// One buffer that reached the listener: the tags of its samples (each fed
// buffer carries one tag in every sample), its time stamp and flags.
struct Heard {
    // A buffer of 4410 equal samples collapses to one entry. Audio that straddles two fed buffers
    // would give two, such as {1000, 1001}, so comparing with a single tag also proves that buffer
    // boundaries were kept.
    std::vector<int16_t> tags; // distinct consecutive sample values
    GstClockTime pts;
    bool discont;
};

// Keeps everything that reaches the appsink's pad: buffers, gaps, EOS.
class Listener {
public:
    // The probe keeps a bare pointer to this listener, which must therefore outlive the pad. The
    // fixture ensures it by releasing the pipeline in TearDown, before its members are destroyed.
    // Dropping the pad reference here does not remove the probe, since the element still owns the
    // pad.
    void Attach(GstElement* sink)
    {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(
            pad,
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            &Listener::Probe, this, nullptr);
        gst_object_unref(pad);
    }

    // Waits (bounded) until pred holds; pred runs under the lock.
    bool WaitUntil(const std::function<bool()>& pred)
    {
        // The predicate is tested before the first sleep, so data that arrived before the call is
        // not missed. It must read the fields directly: calling Buffers() or Tags() from it would
        // lock the same non-recursive mutex twice.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWait, pred);
    }
    bool WaitForBuffers(size_t n)
    {
        return WaitUntil([&] { return heard_.size() >= n; });
    }
    // Waits until buffers and gaps together cover the stream up to `end`.
    bool WaitForTime(GstClockTime end)
    {
        // While the element is paused no buffers arrive, so counting them cannot show that input
        // was consumed. Covered time also advances on gaps and works in both states.
        return WaitUntil([&] { return covered_ >= end; });
    }
    std::vector<Heard> Buffers()
    {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    // The first tag of each buffer heard from index `from` on.
    std::vector<int> Tags(size_t from = 0)
    {
        std::lock_guard lock(mutex_);
        std::vector<int> tags;
        // A buffer without samples yields -1, which is no tag used here, so it shows up as a
        // mismatch instead of shifting the tags after it.
        for (size_t i = from; i < heard_.size(); ++i)
            tags.push_back(heard_[i].tags.empty() ? -1 : heard_[i].tags.front());
        return tags;
    }
    bool WaitForEos()
    {
        return WaitUntil([&] { return eos_; });
    }
    size_t BuffersAtEos()
    {
        std::lock_guard lock(mutex_);
        return buffersAtEos_;
    }
    size_t Gaps()
    {
        std::lock_guard lock(mutex_);
        return gaps_;
    }

private:
    // Called on the streaming thread for buffers and downstream events. It returns OK so that the
    // data still travels on to the appsink, and it wakes the waiting test after each item because
    // any of them may fulfil its predicate.
    static GstPadProbeReturn Probe(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<Listener*>(data);
        std::lock_guard lock(self->mutex_);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buf = GST_PAD_PROBE_INFO_BUFFER(info);
            Heard h{{}, GST_BUFFER_PTS(buf), GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_DISCONT)};
            GstMapInfo map;
            gst_buffer_map(buf, &map, GST_MAP_READ);
            const auto* samples = reinterpret_cast<const int16_t*>(map.data);
            for (size_t i = 0; i < map.size / 2; ++i)
                if (h.tags.empty() || h.tags.back() != samples[i])
                    h.tags.push_back(samples[i]);
            gst_buffer_unmap(buf, &map);
            // The maximum keeps covered time from going backwards. It is not reset by a flush
            // either, so after one a wait for an earlier time would return at once.
            self->covered_ = std::max(self->covered_, h.pts + GST_BUFFER_DURATION(buf));
            self->heard_.push_back(std::move(h));
        } else if (GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info)) {
            if (GST_EVENT_TYPE(ev) == GST_EVENT_GAP) {
                GstClockTime ts, dur;
                gst_event_parse_gap(ev, &ts, &dur);
                self->covered_ = std::max(self->covered_, ts + dur);
                ++self->gaps_;
            } else if (GST_EVENT_TYPE(ev) == GST_EVENT_EOS) {
                self->eos_ = true;
                // The count is frozen when end of stream arrives, so a test can tell whether audio
                // came before it or only afterwards.
                self->buffersAtEos_ = self->heard_.size();
            }
        }
        self->changed_.notify_all();
        return GST_PAD_PROBE_OK;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
    GstClockTime covered_ = 0;
    size_t gaps_ = 0;
    bool eos_ = false;
    size_t buffersAtEos_ = 0;
};

// appsrc ! CircBuf ! appsink (sync=false): tagged 50 ms buffers go in, the
// listener keeps what comes out, so nothing waits for real time.
class CircBufTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(korvo::test::LoadTestPlugin("libgstcircbuf.so")); }

    // The pipeline is null when a test never built one or has already released it. GStreamer
    // requires elements to be in the NULL state before their last reference goes, so the state
    // change comes first and has to succeed.
    void TearDown() override
    {
        if (pipeline_) {
            EXPECT_EQ(gst_element_set_state(pipeline_, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
            gst_object_unref(pipeline_);
        }
    }

    // Creates and links the pipeline but leaves it stopped, so a test can still change its
    // surroundings before Start. The bin takes ownership of the three elements, which makes src_
    // and circbuf_ borrowed pointers that are valid only as long as pipeline_.
    void Build(guint bufferSize = kDefaultBufferSize)
    {
        pipeline_ = gst_pipeline_new("test");
        src_ = gst_element_factory_make("appsrc", "src");
        circbuf_ = gst_element_factory_make(kFactoryName, "CircBuf");
        GstElement* sink = gst_element_factory_make("appsink", "sink");
        ASSERT_TRUE(src_ && circbuf_ && sink);
        GstCaps* caps =
            gst_caps_from_string("audio/x-raw, format=S16LE, channels=2, rate=44100, layout=interleaved");
        g_object_set(src_, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        // Nobody pulls samples from the appsink. Holding one buffer and dropping older ones keeps
        // it from blocking the stream, and not waiting on EOS lets the end of stream finish with a
        // sample still queued. The probe sits in front of the sink and sees even what is dropped.
        g_object_set(sink, "sync", FALSE, "wait-on-eos", FALSE, "drop", TRUE, "max-buffers", 1u, nullptr);
        g_object_set(circbuf_, kPropBufferSize, bufferSize, kPropQuality, 100u, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_), src_, circbuf_, sink, nullptr);
        ASSERT_TRUE(gst_element_link_many(src_, circbuf_, sink, nullptr));
        listener_.Attach(sink);
    }

    // Success is not demanded, because a pipeline normally reports an asynchronous change until
    // its sink has received a first buffer, and nothing has been fed yet.
    void Start() { ASSERT_NE(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE); }

    // Feeds `count` buffers tagged first, first+1, ...
    void Feed(int first, int count)
    {
        for (int i = 0; i < count; ++i) {
            GstBuffer* buf = gst_buffer_new_allocate(nullptr, kBufferBytes, nullptr);
            GstMapInfo map;
            gst_buffer_map(buf, &map, GST_MAP_WRITE);
            auto* samples = reinterpret_cast<int16_t*>(map.data);
            // Both channels get the tag, so 2205 frames take 4410 samples. A tag has to fit in 16
            // signed bits, and ranges fed in one test should not overlap if their origin is to be
            // recognised.
            for (guint k = 0; k < kFrames * 2; ++k)
                samples[k] = static_cast<int16_t>(first + i);
            gst_buffer_unmap(buf, &map);
            // Time stamps follow the number of buffers fed so far: the eleventh starts at 10 * 50
            // ms = 500 ms. Several Feed calls thus form one continuous timeline, whatever their
            // tags.
            GST_BUFFER_PTS(buf) = fed_ * kBufferTime;
            GST_BUFFER_DURATION(buf) = kBufferTime;
            ++fed_;
            // The push takes over the buffer's reference, so it must be neither used nor released
            // afterwards.
            ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(src_), buf), GST_FLOW_OK);
        }
    }
    // Feeds and waits until the element has taken all of it in.
    void FeedAndSettle(int first, int count)
    {
        Feed(first, count);
        // The target counts everything fed since the start, not just this call: ten buffers after
        // an earlier ten wait for 20 * 50 ms = 1 s.
        ASSERT_TRUE(listener_.WaitForTime(fed_ * kBufferTime));
    }

    // Feeds one buffer at a time, each once the one before has been heard:
    // replay paced by the input then reads before the next write.
    void FeedOneByOne(int first, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The count is taken before feeding, so whatever was fed earlier must already have
            // been heard. A straggler would satisfy heard + 1 in place of the new buffer's output.
            const size_t heard = listener_.Buffers().size();
            Feed(first + i, 1);
            ASSERT_TRUE(listener_.WaitForBuffers(heard + 1));
        }
    }

    void SetPosition(double percent) { g_object_set(circbuf_, kPropPositionPercent, percent, nullptr); }
    double Position()
    {
        // The start value lies outside 0 to 100, so a read that leaves it untouched cannot pass
        // for a position.
        double p = -1;
        g_object_get(circbuf_, kPropPositionPercent, &p, nullptr);
        return p;
    }
    void SetPaused(bool paused) { g_object_set(circbuf_, kPropPaused, gboolean(paused), nullptr); }

    static std::vector<int> Range(int first, int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
            v.push_back(first + i);
        return v;
    }

    TempDir cacheHome_;
    // Declared after cacheHome_ because its initialiser needs that folder's path, and members are
    // initialised in declaration order. Both are in place before a test body runs, so the element
    // finds the temporary folder when it starts.
    ScopedEnv cacheEnv_{"XDG_CACHE_HOME", cacheHome_.path()};
    GstElement* pipeline_ = nullptr;
    GstElement* src_ = nullptr;
    GstElement* circbuf_ = nullptr;
    Listener listener_;
    guint64 fed_ = 0;
};

TEST(CircBufPluginTest, FileRegistersTheElementAndExportsOnlyItsDescriptor)
{
    ASSERT_TRUE(korvo::test::LoadTestPlugin(kPluginFileName));
    GstElementFactory* factory = gst_element_factory_find(kFactoryName);
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME), kElementLongName);
    EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), GST_RANK_NONE);
    gst_object_unref(factory);

    const std::set<std::string> descriptor{"gst_plugin_circbuf_get_desc", "gst_plugin_circbuf_register"};
    EXPECT_EQ(korvo::test::ExportedPluginSymbols(kPluginFileName), descriptor);
}

// At 100 percent the output must equal the input: one tag per buffer, so nothing is merged or
// split, and time stamps at exact multiples of 50 ms.
TEST_F(CircBufTest, LivePassesEveryBufferUnchangedAndInOrder)
{
    Build();
    Start();
    EXPECT_DOUBLE_EQ(Position(), 100.0);
    Feed(1000, 100);
    ASSERT_TRUE(listener_.WaitForBuffers(100));
    const auto heard = listener_.Buffers();
    ASSERT_EQ(heard.size(), 100u);
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].tags, std::vector<int16_t>{int16_t(1000 + i)}) << i;
        EXPECT_EQ(heard[i].pts, i * kBufferTime) << i;
    }
    EXPECT_DOUBLE_EQ(Position(), 100.0);
}

TEST_F(CircBufTest, PauseStopsOutputWhileStoringAndResumeContinuesWhereItStopped)
{
    Build();
    Start();
    FeedAndSettle(1000, 10);
    SetPaused(true);
    FeedAndSettle(2000, 10); // only gaps reach the listener
    EXPECT_EQ(listener_.Tags(), Range(1000, 10));
    EXPECT_GT(listener_.Gaps(), 0u);
    // Ten of the twenty stored buffers lie before the paused point, hence 50 percent.
    EXPECT_NEAR(Position(), 50.0, 0.01); // the paused point: the first B

    SetPaused(false);
    Feed(3000, 6);
    ASSERT_TRUE(listener_.WaitForBuffers(16));
    EXPECT_EQ(listener_.Tags(10), Range(2000, 6)); // time shifted by the pause
    const auto heard = listener_.Buffers();
    EXPECT_GE(heard[10].pts, 20 * kBufferTime); // after the pause on the output's timeline
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_GT(heard[i].pts, heard[i - 1].pts) << i;
    // Six new buffers brought out six old ones, so play-out stays ten buffers behind: it has
    // reached 16 of 26, about 61.5 percent.
    EXPECT_LT(Position(), 100.0);
}

TEST_F(CircBufTest, PositionZeroReplaysTheOldestAudioAndHundredReturnsToLive)
{
    Build();
    Start();
    FeedAndSettle(1000, 10);
    FeedAndSettle(2000, 10);
    SetPosition(0.0);
    EXPECT_DOUBLE_EQ(Position(), 0.0);

    // Input paces the replay: ten new buffers are stored while the ten oldest are played. They are
    // heard at index 20 and up, after the twenty that went out live.
    Feed(3000, 10);
    ASSERT_TRUE(listener_.WaitForBuffers(30));
    EXPECT_EQ(listener_.Tags(20), Range(1000, 10));
    // Going from tag 2009 back to 1000 breaks the audio's continuity, which the first replayed
    // buffer has to announce.
    EXPECT_TRUE(listener_.Buffers()[20].discont);
    EXPECT_LT(Position(), 100.0);

    SetPosition(100.0);
    EXPECT_DOUBLE_EQ(Position(), 100.0);
    Feed(4000, 3);
    ASSERT_TRUE(listener_.WaitForBuffers(33));
    // The return to live skips everything between the replay point and the newest audio, so tags
    // 2000 to 2009 and 3000 to 3009 are not replayed.
    EXPECT_EQ(listener_.Tags(30), Range(4000, 3));
}

TEST_F(CircBufTest, PositionIsClampedToTheStoredSpan)
{
    Build();
    Start();
    EXPECT_DOUBLE_EQ(Position(), 100.0); // nothing stored yet
    FeedAndSettle(1000, 20);
    struct Case {
        double requested;
        double expected;
    };
    // Neighbouring expectations differ, and the first differs from the live start, so a request
    // that was silently ignored would leave the previous value and fail.
    const Case cases[] = {{-5.0, 0.0},    {150.0, 100.0}, {50.0, 50.0},
                          {102.0, 100.0}, {-2.0, 0.0},    {25.0, 25.0}};
    for (const Case& c : cases) {
        SetPosition(c.requested);
        EXPECT_NEAR(Position(), c.expected, 0.01) << c.requested;
    }
    SetPosition(40.0);
    // Not-a-number cannot be clamped, as it compares false with both limits. The position set
    // before it has to survive.
    SetPosition(std::nan(""));
    EXPECT_NEAR(Position(), 40.0, 0.01);
}

TEST_F(CircBufTest, MoreInputThanTheBufferOverwritesTheOldest)
{
    Build(10 * kBufferBytes);
    Start();
    FeedAndSettle(100, 25);
    EXPECT_EQ(listener_.Tags(), Range(100, 25)); // live output keeps even what the ring lost
    SetPosition(0.0);
    // Fed singly, because five buffers at once could overwrite up to tag 119 before the replay
    // read its first, and the starting tag would depend on thread timing.
    FeedOneByOne(200, 5);
    // 115 was the oldest that survived; the next input overwrites it before
    // the replay (paced by that input) starts, so the replay begins at 116.
    EXPECT_EQ(listener_.Tags(25), Range(116, 5));
}

TEST_F(CircBufTest, PausedLongerThanTheBufferResumesAtTheOldestSurvivingAudio)
{
    Build(10 * kBufferBytes);
    Start();
    FeedAndSettle(100, 5);
    SetPaused(true);
    FeedAndSettle(200, 25); // the paused point (200) is overwritten
    // Of tags 200 to 224 the ring still holds the last ten, 215 to 224. The paused point lies
    // before them and is reported as the oldest position.
    EXPECT_DOUBLE_EQ(Position(), 0.0);
    SetPaused(false);
    FeedOneByOne(300, 3);
    // 10 buffers kept of 5 + 25 + 1 fed: the oldest surviving is 216 when
    // the first input after the resume has been stored.
    EXPECT_EQ(listener_.Tags(5), Range(216, 3));
    EXPECT_TRUE(listener_.Buffers()[5].discont);
}

TEST_F(CircBufTest, ANewBufferSizeWhileRunningStartsTheStoreAfresh)
{
    Build();
    Start();
    FeedAndSettle(1000, 10);
    g_object_set(circbuf_, kPropBufferSize, 20 * kBufferBytes, nullptr);
    // The new store is empty, and an empty store counts as live. The ten buffers already heard
    // stay with the listener, so the five live ones that follow end at index 14 and the replay
    // starts at 15.
    EXPECT_DOUBLE_EQ(Position(), 100.0);
    FeedAndSettle(2000, 5);
    SetPosition(0.0);
    FeedOneByOne(3000, 3);
    EXPECT_EQ(listener_.Tags(15), Range(2000, 3)); // the older audio is gone
}

TEST_F(CircBufTest, EndOfStreamFollowsTheLiveAudio)
{
    Build();
    Start();
    Feed(1000, 30);
    ASSERT_EQ(gst_app_src_end_of_stream(GST_APP_SRC(src_)), GST_FLOW_OK);
    ASSERT_TRUE(listener_.WaitForEos());
    // All thirty buffers must precede the end of stream, so live audio still queued inside the
    // element may not be overtaken by it.
    EXPECT_EQ(listener_.BuffersAtEos(), 30u);
    EXPECT_EQ(listener_.Tags(), Range(1000, 30));
}

TEST_F(CircBufTest, EndOfStreamIsForwardedAtOnceWhileTimeShifted)
{
    Build();
    Start();
    FeedAndSettle(1000, 10);
    SetPosition(0.0); // replay waits for more input that never comes
    ASSERT_EQ(gst_app_src_end_of_stream(GST_APP_SRC(src_)), GST_FLOW_OK);
    ASSERT_TRUE(listener_.WaitForEos());
    EXPECT_EQ(listener_.BuffersAtEos(), 10u); // what was not yet replayed is dropped
}

// Flushing and stopping wake the task even while it waits for input.
TEST_F(CircBufTest, FlushAndStopWakeTheWaitingTask)
{
    Build();
    Start();
    FeedAndSettle(1000, 10);
    SetPosition(0.0); // the task now waits for input to pace the replay
    GstPad* sinkpad = gst_element_get_static_pad(circbuf_, "sink");
    // The flush goes straight to the element's own pad, leaving appsrc unaware of it. A flush stop
    // also clears the segment, so a new one must be sent before more buffers can follow.
    ASSERT_TRUE(gst_pad_send_event(sinkpad, gst_event_new_flush_start()));
    ASSERT_TRUE(gst_pad_send_event(sinkpad, gst_event_new_flush_stop(TRUE)));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    ASSERT_TRUE(gst_pad_send_event(sinkpad, gst_event_new_segment(&segment)));
    gst_object_unref(sinkpad);

    EXPECT_DOUBLE_EQ(Position(), 100.0); // a flush returns to live
    // Time stamps restart at zero to match the new segment. The wait below counts buffers because
    // covered time still stands at 500 ms from before the flush and would already exceed the 150
    // ms fed here.
    fed_ = 0;
    Feed(5000, 3);
    ASSERT_TRUE(listener_.WaitForBuffers(13));
    EXPECT_EQ(listener_.Tags(10), Range(5000, 3));

    SetPaused(true);
    Feed(6000, 3);
    // Leaving PAUSED has to stop the streaming tasks. One that kept sleeping in the paused element
    // would hang this call, so returning with success is itself the check.
    ASSERT_EQ(gst_element_set_state(pipeline_, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(gst_element_set_state(pipeline_, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
}

// A seek sent to the pipeline reaches the element through the sink; it
// moves play out as the property does, whatever the flags, and nothing is
// flushed. The stored span is 20 buffers (1 s): tags 1000-1009, 2000-2009.
struct SeekCase {
    const char* name;
    GstFormat format;
    gint64 start;
    int firstReplayed; // tag of the first buffer heard after the seek
    double percent;    // what position-percent reads after it
};

class CircBufSeekTest : public CircBufTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(CircBufSeekTest, ASeekMovesPlayOutLikeThePositionProperty)
{
    const SeekCase& c = GetParam();
    Build();
    Start();
    FeedAndSettle(1000, 10);
    FeedAndSettle(2000, 10);
    // A pipeline hands a seek to its sinks, which pass it upstream until an element handles it.
    // The flush flag is set on purpose, to show that the audio already heard and the store remain.
    ASSERT_TRUE(gst_element_seek(pipeline_, 1.0, c.format, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, c.start,
                                 GST_SEEK_TYPE_NONE, -1));
    EXPECT_NEAR(Position(), c.percent, 0.01);

    Feed(3000, 5);
    ASSERT_TRUE(listener_.WaitForBuffers(25));
    EXPECT_EQ(listener_.Tags(20), Range(c.firstReplayed, 5));
    // Only a seek into the past breaks the audio. One past the end stays live, where tag 3000
    // follows 2009 without a jump.
    EXPECT_EQ(listener_.Buffers()[20].discont, c.percent < 100.0);
}

// Each buffer is 5 percent or 50 ms of the span: 250 ms skips five buffers and lands on 1005, 500
// ms skips ten and lands on 2000. Ten seconds exceed the stored second and mean live. The case
// name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, CircBufSeekTest,
    ::testing::Values(SeekCase{"PercentZero", GST_FORMAT_PERCENT, 0, 1000, 0.0},
                      SeekCase{"PercentHalf", GST_FORMAT_PERCENT, 50 * GST_FORMAT_PERCENT_SCALE, 2000, 50.0},
                      SeekCase{"TimeHalf", GST_FORMAT_TIME, 500 * GST_MSECOND, 2000, 50.0},
                      SeekCase{"TimeQuarter", GST_FORMAT_TIME, 250 * GST_MSECOND, 1005, 25.0},
                      SeekCase{"TimePastTheEndIsLive", GST_FORMAT_TIME, 10 * GST_SECOND, 3000, 100.0}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST_F(CircBufTest, SeeksItCannotHonourAreRefusedAndLeavePlayOutAlone)
{
    Build();
    Start();
    FeedAndSettle(1000, 20);
    // Starting at 40 percent makes a wrongly accepted seek visible, since a start of 0 would move
    // play-out to one end of the span.
    SetPosition(40.0);
    struct Case {
        const char* what;
        gdouble rate;
        GstFormat format;
        GstSeekType startType;
        gint64 start;
        GstSeekType stopType;
        gint64 stop;
    } cases[] = {
        {"reverse", -1.0, GST_FORMAT_TIME, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1},
        {"fast", 2.0, GST_FORMAT_TIME, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1},
        {"bytes", 1.0, GST_FORMAT_BYTES, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1},
        {"from the end", 1.0, GST_FORMAT_TIME, GST_SEEK_TYPE_END, 0, GST_SEEK_TYPE_NONE, -1},
        {"with a stop", 1.0, GST_FORMAT_TIME, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET, 500 * GST_MSECOND},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(gst_element_seek(pipeline_, c.rate, c.format, GST_SEEK_FLAG_FLUSH, c.startType, c.start,
                                      c.stopType, c.stop))
            << c.what;
        EXPECT_NEAR(Position(), 40.0, 0.01) << c.what;
    }
}

TEST_F(CircBufTest, PositionAndDurationQueriesDescribeTheStoredSpan)
{
    Build();
    Start();
    gint64 value = -1;
    ASSERT_TRUE(gst_element_query_duration(circbuf_, GST_FORMAT_TIME, &value));
    EXPECT_EQ(value, 0); // nothing stored yet: live
    ASSERT_TRUE(gst_element_query_position(circbuf_, GST_FORMAT_PERCENT, &value));
    EXPECT_EQ(value, GST_FORMAT_PERCENT_MAX);

    FeedAndSettle(1000, 20); // 1 s
    // Query positions count from the oldest stored audio, not from the stream's start: 25 percent
    // of the 1 s span is 250 ms.
    SetPosition(25.0);
    struct Case {
        const char* what;
        GstFormat format;
        gint64 position;
        gint64 duration;
    } cases[] = {
        {"time", GST_FORMAT_TIME, 250 * GST_MSECOND, GST_SECOND},
        {"percent", GST_FORMAT_PERCENT, 25 * GST_FORMAT_PERCENT_SCALE, GST_FORMAT_PERCENT_MAX},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gst_element_query_position(circbuf_, c.format, &value)) << c.what;
        EXPECT_EQ(value, c.position) << c.what;
        ASSERT_TRUE(gst_element_query_duration(circbuf_, c.format, &value)) << c.what;
        EXPECT_EQ(value, c.duration) << c.what;

        GstQuery* seeking = gst_query_new_seeking(c.format);
        ASSERT_TRUE(gst_element_query(circbuf_, seeking)) << c.what;
        gboolean seekable = FALSE;
        gint64 start = -1;
        gint64 end = -1;
        gst_query_parse_seeking(seeking, nullptr, &seekable, &start, &end);
        gst_query_unref(seeking);
        EXPECT_TRUE(seekable) << c.what;
        EXPECT_EQ(start, 0) << c.what;
        EXPECT_EQ(end, c.duration) << c.what;
    }
    EXPECT_FALSE(gst_element_query_position(circbuf_, GST_FORMAT_BYTES, &value));

    // The pipeline's duration comes from the element, through the sink.
    ASSERT_TRUE(gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &value));
    EXPECT_EQ(value, GST_SECOND);
}

// Paths of this process's open files that lie in `folder`.
std::vector<std::string> OpenFilesIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // The trailing slash makes this a real folder prefix, so a sibling whose name merely
        // begins the same does not match. Descriptors can vanish during the scan, and the error
        // code turns a failed link read into a skipped entry instead of an exception.
        if (!ec && target.rfind(folder + "/", 0) == 0)
            found.push_back(target);
    }
    return found;
}

TEST_F(CircBufTest, CacheFileLivesOnlyWhileTheElementRuns)
{
    const std::string folder = cacheHome_ / "korvo";
    Build();
    Start();
    FeedAndSettle(1000, 10);
    // The descriptor list and the folder listing have to disagree: an unnamed file is still open
    // and found through /proc, yet has no directory entry.
    EXPECT_EQ(OpenFilesIn(folder).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder)); // unnamed: nothing to leave behind

    ASSERT_EQ(gst_element_set_state(pipeline_, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
    gst_object_unref(pipeline_);
    // Cleared so that TearDown does not touch the released pipeline again.
    pipeline_ = nullptr;
    EXPECT_TRUE(OpenFilesIn(folder).empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CircBufTest, UnusableCacheFolderFailsTheStartWithAnError)
{
    const std::string notAFolder = cacheHome_ / "plain-file";
    test::WriteFile(notAFolder, "x");
    // A regular file cannot contain a cache folder. This variable overrides the fixture's setting
    // and has to be in place before the element starts.
    ScopedEnv env("XDG_CACHE_HOME", notAFolder);
    Build();
    EXPECT_EQ(gst_element_set_state(pipeline_, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    GstBus* bus = gst_element_get_bus(pipeline_);
    // The zero timeout means the error must already be on the bus when the failed state change
    // returns.
    GstMessage* msg = gst_bus_timed_pop_filtered(bus, 0, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(GST_MESSAGE_SRC(msg), GST_OBJECT(circbuf_));
    GError* error = nullptr;
    gst_message_parse_error(msg, &error, nullptr);
    EXPECT_EQ(error->domain, GST_RESOURCE_ERROR);
    EXPECT_NE(std::string(error->message).find(notAFolder), std::string::npos) << error->message;
    g_error_free(error);
    gst_message_unref(msg);
}

// The second reader: what read-stored copies out of the ring.
struct StoredSpan {
    guint run = 0;
    guint64 first = 0;
    guint64 end = 0;
};

StoredSpan Stored(GstElement* circbuf)
{
    GstStructure* st = nullptr;
    g_object_get(circbuf, kPropStored, &st, nullptr);
    StoredSpan span;
    if (st) {
        gst_structure_get_uint(st, "run", &span.run);
        gst_structure_get_uint64(st, "first", &span.first);
        gst_structure_get_uint64(st, "end", &span.end);
        gst_structure_free(st);
    }
    return span;
}

// One read; `tags` gets the first sample of each 50 ms buffer read. Null
// result: the audio is gone.
GstBuffer* ReadStored(GstElement* circbuf, guint run, guint64 position, guint max, GstClockTime timeout)
{
    GstBuffer* buf = nullptr;
    g_signal_emit_by_name(circbuf, kSignalReadStored, run, position, max, guint64{timeout}, &buf);
    return buf;
}

std::vector<int> BufferTags(GstBuffer* buf)
{
    std::vector<int> tags;
    GstMapInfo map;
    gst_buffer_map(buf, &map, GST_MAP_READ);
    const auto* samples = reinterpret_cast<const int16_t*>(map.data);
    for (size_t i = 0; i < map.size / 2; i += kFrames * 2)
        tags.push_back(samples[i]);
    gst_buffer_unmap(buf, &map);
    return tags;
}

// Reads [from, to) in chunks of `chunk` bytes, each read going on where the
// last ended; every byte must arrive (waiting on the store, never on time).
std::vector<int> ReadAll(GstElement* circbuf, guint run, guint64 from, guint64 to, guint chunk)
{
    std::vector<int16_t> samples;
    for (guint64 pos = from; pos < to;) {
        GstBuffer* buf = ReadStored(circbuf, run, pos, static_cast<guint>(std::min<guint64>(chunk, to - pos)),
                                    10 * GST_SECOND);
        if (!buf || gst_buffer_get_size(buf) == 0) {
            ADD_FAILURE() << "nothing read at " << pos;
            if (buf)
                gst_buffer_unref(buf);
            break;
        }
        EXPECT_EQ(GST_BUFFER_OFFSET(buf), pos);
        GstMapInfo map;
        gst_buffer_map(buf, &map, GST_MAP_READ);
        const auto* s = reinterpret_cast<const int16_t*>(map.data);
        samples.insert(samples.end(), s, s + map.size / 2);
        pos += map.size;
        gst_buffer_unmap(buf, &map);
        gst_buffer_unref(buf);
    }
    std::vector<int> tags;
    for (size_t i = 0; i < samples.size(); i += kFrames * 2)
        tags.push_back(samples[i]);
    return tags;
}

TEST_F(CircBufTest, ReadStoredCopiesTheSpanInOrderWhilePlayOutGoesOn)
{
    Build();
    Start();
    FeedAndSettle(1000, 20);
    SetPosition(0.0); // play out replays; the second reader must not disturb it
    const StoredSpan span = Stored(circbuf_);
    EXPECT_EQ(span.first, 0u);
    // Chunks that do not fall on buffer boundaries still join seamlessly.
    EXPECT_EQ(ReadAll(circbuf_, span.run, 5 * kBufferBytes, 20 * kBufferBytes, 3 * kBufferBytes + 4 * 7),
              Range(1005, 15));
    FeedOneByOne(2000, 3);
    EXPECT_EQ(listener_.Tags(20), Range(1000, 3));
}

TEST_F(CircBufTest, ReadStoredWaitsForAudioNotYetStoredAndFollowsTheInput)
{
    Build();
    Start();
    FeedAndSettle(1000, 2);
    const guint run = Stored(circbuf_).run;
    // Nothing stored there yet: an empty buffer at the timeout, not null.
    GstBuffer* early = ReadStored(circbuf_, run, 10 * kBufferBytes, kBufferBytes, 0);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(gst_buffer_get_size(early), 0u);
    gst_buffer_unref(early);

    std::vector<int> followed;
    std::thread reader([&] { followed = ReadAll(circbuf_, run, 0, 12 * kBufferBytes, kBufferBytes); });
    Feed(1002, 10);
    reader.join();
    EXPECT_EQ(followed, Range(1000, 12));
}

TEST_F(CircBufTest, ReadStoredSaysWhenTheAudioIsGone)
{
    Build(10 * kBufferBytes);
    Start();
    FeedAndSettle(1000, 1); // the run has begun
    Feed(1001, 24);
    const guint run = Stored(circbuf_).run;
    // Wait until the last buffer is stored: the oldest 15 are overwritten.
    GstBuffer* last = ReadStored(circbuf_, run, 24 * kBufferBytes, kBufferBytes, 10 * GST_SECOND);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(BufferTags(last), std::vector<int>{1024});
    gst_buffer_unref(last);
    const StoredSpan span = Stored(circbuf_);
    EXPECT_EQ(span.first, 15 * kBufferBytes);
    EXPECT_EQ(span.end, 25 * kBufferBytes);

    EXPECT_EQ(ReadStored(circbuf_, run, 14 * kBufferBytes, kBufferBytes, 0), nullptr);     // overwritten
    EXPECT_EQ(ReadStored(circbuf_, run + 1, 20 * kBufferBytes, kBufferBytes, 0), nullptr); // another run

    // A new size starts another run: the old positions are gone, even where
    // the new run has audio again.
    g_object_set(circbuf_, kPropBufferSize, 20 * kBufferBytes, nullptr);
    FeedAndSettle(2000, 1);
    const guint next = Stored(circbuf_).run;
    EXPECT_NE(next, run);
    GstBuffer* fresh = ReadStored(circbuf_, next, 0, kBufferBytes, 10 * GST_SECOND);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(BufferTags(fresh), std::vector<int>{2000});
    gst_buffer_unref(fresh);
    EXPECT_EQ(ReadStored(circbuf_, run, 0, kBufferBytes, 0), nullptr);
}

// A reader waiting for audio wakes when the element stops.
TEST_F(CircBufTest, StoppingWakesAWaitingReader)
{
    Build();
    Start();
    FeedAndSettle(1000, 2);
    const guint run = Stored(circbuf_).run;
    GstBuffer* result = reinterpret_cast<GstBuffer*>(1);
    std::thread reader(
        [&] { result = ReadStored(circbuf_, run, 50 * kBufferBytes, kBufferBytes, 50 * GST_SECOND); });
    // The reader either waits already or finds the element stopped; both
    // must end with null, well before its own timeout.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(gst_element_set_state(pipeline_, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    reader.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(40));
}

} // namespace
} // namespace korvo::circbuf
