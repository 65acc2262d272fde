// The simulated capture element against the pipeline clock: each buffer
// reaches the next element only once the period it covers has passed, as a
// capture device hands a period over when it is full.
#include "sim/SimAudioSource.h"

#include <condition_variable>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace korvo::sim {
namespace {

struct Arrival {
    GstClockTime end;     // running time at which the buffer's period ends
    GstClockTime arrived; // running time at which it reached the sink
};

struct Arrivals {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Arrival> seen;
};

GstPadProbeReturn Note(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& arrivals = *static_cast<Arrivals*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstElement* sink = gst_pad_get_parent_element(pad);
    GstClock* clock = gst_element_get_clock(sink);
    const GstClockTime now = clock ? gst_clock_get_time(clock) - gst_element_get_base_time(sink) : 0;
    if (clock)
        gst_object_unref(clock);
    gst_object_unref(sink);
    {
        std::lock_guard lock(arrivals.mutex);
        arrivals.seen.push_back({GST_BUFFER_PTS(buffer) + GST_BUFFER_DURATION(buffer), now});
    }
    arrivals.changed.notify_all();
    return GST_PAD_PROBE_OK;
}

TEST(SimAudioSourceTest, ALiveSourceHandsEachBufferOverOnceItsPeriodHasPassed)
{
    gst_init(nullptr, nullptr);
    SimTuning tuning;
    SimAudioSource source(tuning);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* src = source.CreateElement();
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    ASSERT_TRUE(src && sink);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, sink, nullptr);
    ASSERT_TRUE(gst_element_link(src, sink));
    Arrivals arrivals;
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, Note, &arrivals, nullptr);
    gst_object_unref(pad);

    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    constexpr std::size_t kBuffers = 5;
    {
        std::unique_lock lock(arrivals.mutex);
        ASSERT_TRUE(arrivals.changed.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return arrivals.seen.size() >= kBuffers; }));
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    for (const Arrival& a : arrivals.seen) {
        ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(a.end));
        EXPECT_GE(a.arrived, a.end) << "a buffer left before the end of its period";
    }
}

} // namespace
} // namespace korvo::sim
