// The equaliser element between an appsrc and an appsink: off it hands on
// the very samples it was given; on it never writes into a buffer someone
// else still holds (the recording branch shares what the tee gives the
// listening branch), in every format the branch may carry.
#include "audio/EqualizerElement.h"

#include "audio/GstInit.h"

#include <cmath>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvo::test {
namespace {

// A test calls Build before PassOn, because PassOn works on the elements Build looked up. The
// fixture holds its own reference to the pipeline and to the three elements in it, so they stay
// valid until Build replaces them or the fixture goes.
class EqualizerElementTest : public ::testing::Test {
protected:
    // The factory has to be registered before Build, which finds the element by its factory name
    // in the launch string.
    void SetUp() override { ASSERT_TRUE(RegisterEqualizerElement()); }

    // appsrc ! korvoequalizer ! appsink, playing `caps`.
    void Build(const std::string& caps)
    {
        GstPtr<GError> error;
        // A parsed pipeline comes back as a floating reference, while the lookups by name below
        // return full ones, hence Sink here and Adopt there. With sync=false the appsink hands
        // over each buffer at once instead of waiting for its time on the clock.
        pipeline_ = Sink(gst_parse_launch(("appsrc name=in format=time caps=" + caps + " ! " +
                                           kEqualizerFactoryName + " name=eq ! appsink name=out sync=false")
                                              .c_str(),
                                          OutError(error)));
        ASSERT_TRUE(pipeline_) << (error ? error->message : "");
        source_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "in"));
        equalizer_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "eq"));
        sink_ = Adopt(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "out"));
        // Only an outright failure counts: the appsink cannot finish the change to playing until a
        // first buffer reaches it, and none has been pushed yet.
        ASSERT_NE(gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }
    void TearDown() override
    {
        // The pipeline is empty when parsing failed or a test has already reset it. A pipeline
        // must be back in the NULL state before its last reference goes.
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }

    // Pushes `buffer` (the caller keeps its own reference) and returns the
    // one that comes out, or null.
    GstBuffer* PassOn(GstBuffer* buffer)
    {
        // The push takes over one reference, so an extra one is made for it. The caller's own
        // keeps the buffer shared, and so not writable, while it passes through the equaliser.
        gst_app_src_push_buffer(GST_APP_SRC(source_.get()), gst_buffer_ref(buffer));
        // The wait is bounded, so a stalled pipeline gives null after ten seconds rather than
        // hanging the test.
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_.get()), 10 * GST_SECOND);
        if (!sample)
            return nullptr;
        // The sample only lends its buffer, so a reference is taken before the sample is released;
        // the caller must unref the result.
        GstBuffer* out = gst_buffer_ref(gst_sample_get_buffer(sample));
        gst_sample_unref(sample);
        return out;
    }

    GstPtr<GstElement> pipeline_;
    GstPtr<GstElement> source_;
    GstPtr<GstElement> equalizer_;
    GstPtr<GstElement> sink_;
};

std::vector<std::int16_t> Tone(std::size_t frames, int channels, int rate)
{
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The integer division turns a sample index into a frame index, so all channels of a frame
        // get the same value: in stereo, samples 4 and 5 are both frame 2.
        const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / rate;
        samples[i] =
            static_cast<std::int16_t>(std::lrint(8000.0 * std::sin(2.0 * 3.14159265358979 * 900.0 * t)));
    }
    return samples;
}

GstBuffer* BufferOf(const std::vector<std::int16_t>& samples)
{
    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), bytes);
    return buffer;
}

std::vector<std::int16_t> SamplesOf(GstBuffer* buffer)
{
    std::vector<std::int16_t> samples(gst_buffer_get_size(buffer) / sizeof(std::int16_t));
    gst_buffer_extract(buffer, 0, samples.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

TEST_F(EqualizerElementTest, OffHandsOnTheSameBufferAndOnNeverWritesIntoAShared)
{
    struct Case {
        const char* caps;
        int channels;
        int rate;
        std::size_t frames;
    };
    // The last case is tiny: its frames are 0, about 5196 and about 7902, so equalising has to
    // show within the two that are not silent.
    const Case cases[] = {
        {"audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100", 2, 44100, 2205},
        {"audio/x-raw,format=S16LE,layout=interleaved,channels=1,rate=48000", 1, 48000, 1001},
        {"audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=8000", 2, 8000, 3},
    };
    EqualizerRamp::Values bass{};
    bass[1] = 6.0;
    bass[6] = 6.0;
    for (const auto& c : cases) {
        Build(c.caps);
        const auto samples = Tone(c.frames, c.channels, c.rate);
        GstBuffer* shared = BufferOf(samples);

        GstBuffer* passed = PassOn(shared);
        ASSERT_NE(passed, nullptr) << c.caps;
        // (appsrc may put its own header on the samples, never a copy of them)
        EXPECT_EQ(gst_buffer_peek_memory(passed, 0), gst_buffer_peek_memory(shared, 0))
            << c.caps << ": off, the samples themselves go on";
        EXPECT_TRUE(IsEqualizerSettled(equalizer_.get()));
        gst_buffer_unref(passed);

        ASSERT_TRUE(SetEqualizerTarget(equalizer_.get(), bass, false));
        // Asked before any audio follows the new target, so the element cannot have reached it
        // yet.
        EXPECT_FALSE(IsEqualizerSettled(equalizer_.get()));
        GstBuffer* equalized = PassOn(shared);
        ASSERT_NE(equalized, nullptr) << c.caps;
        EXPECT_NE(gst_buffer_peek_memory(equalized, 0), gst_buffer_peek_memory(shared, 0)) << c.caps;
        EXPECT_EQ(SamplesOf(shared), samples) << c.caps << ": the shared buffer is left as it was";
        EXPECT_NE(SamplesOf(equalized), samples) << c.caps << ": the one heard is equalised";
        gst_buffer_unref(equalized);
        gst_buffer_unref(shared);
        // Each case needs its own pipeline, so the old one is stopped by hand. After the reset,
        // the framework's own TearDown call finds nothing left to stop.
        TearDown();
        pipeline_.reset();
    }
}

TEST_F(EqualizerElementTest, TheTargetIsOnlyForTheEqualizer)
{
    GstPtr<GstElement> identity = Sink(gst_element_factory_make("identity", nullptr));
    ASSERT_TRUE(identity);
    EXPECT_FALSE(SetEqualizerTarget(identity.get(), EqualizerRamp::Values{}, true));
    EXPECT_FALSE(SetEqualizerTarget(nullptr, EqualizerRamp::Values{}, true));
    EXPECT_TRUE(IsEqualizerSettled(identity.get()));
    GstPtr<GstElement> equalizer = Sink(MakeEqualizerElement("Equalizer"));
    ASSERT_TRUE(equalizer);
    EXPECT_STREQ(GST_OBJECT_NAME(equalizer.get()), "Equalizer");
    // The same values and flag were refused above, so those refusals came from the element passed
    // in, not from the target.
    EXPECT_TRUE(SetEqualizerTarget(equalizer.get(), EqualizerRamp::Values{}, true));
}

} // namespace
} // namespace korvo::test
