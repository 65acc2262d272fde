// The sound output's buffer: the environment's choice and the sinks it reaches.
#include "audio/OutputBuffer.h"

#include "audio/GstPtr.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gst/gst.h>
#include <gtest/gtest.h>

namespace korvo {
namespace {

struct BufferCase {
    const char* value; // null: unset
    int ms;
};

const BufferCase kBufferCases[] = {
    {nullptr, kDefaultOutputBufferMs},
    {"", kDefaultOutputBufferMs},
    {"200", 200},
    {"10", 10},
    {"2000", 2000},
    {"9", kDefaultOutputBufferMs},
    {"2001", kDefaultOutputBufferMs},
    {"-40", kDefaultOutputBufferMs},
    {"40ms", kDefaultOutputBufferMs},
    {"abc", kDefaultOutputBufferMs},
};

TEST(OutputBufferTest, TheEnvironmentChoosesTheBufferWithinItsRange)
{
    for (const auto& c : kBufferCases) {
        test::ScopedEnv env("KORVO_OUTPUT_BUFFER_MS", c.value ? c.value : "");
        if (!c.value)
            ::unsetenv("KORVO_OUTPUT_BUFFER_MS");
        EXPECT_EQ(OutputBufferMs(), c.ms) << (c.value ? c.value : "(unset)");
    }
}

gint64 Property(GstElement* element, const char* name)
{
    gint64 value = 0;
    g_object_get(element, name, &value, nullptr);
    return value;
}

// A sink chosen later, inside a bin inside the output, gets the buffer too,
// as the sink autoaudiosink picks when it opens does.
TEST(OutputBufferTest, ReachesAnAudioSinkAddedLaterDeepInsideTheOutput)
{
    gst_init(nullptr, nullptr);
    const GstPtr<GstElement> output = Sink(gst_bin_new(nullptr));
    SetOutputBuffer(output.get(), 40);
    GstElement* inner = gst_bin_new(nullptr);
    gst_bin_add(GST_BIN(output.get()), inner);
    GstElement* sink = gst_element_factory_make("pulsesink", nullptr);
    if (!sink)
        GTEST_SKIP() << "no pulsesink to stand for a sound server's sink";
    gst_bin_add(GST_BIN(inner), sink);
    EXPECT_EQ(Property(sink, "buffer-time"), 40000);
    EXPECT_EQ(Property(sink, "latency-time"), 10000);

    GstElement* small = gst_element_factory_make("pulsesink", nullptr);
    SetOutputBuffer(small, 10);
    EXPECT_EQ(Property(small, "buffer-time"), 10000);
    EXPECT_EQ(Property(small, "latency-time"), 5000); // two periods at least
    gst_object_unref(gst_object_ref_sink(small));
}

} // namespace
} // namespace korvo
