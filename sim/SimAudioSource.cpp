#include "sim/SimAudioSource.h"

#include "audio/GstPtr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <gst/gst.h>
#include <mutex>
#include <numbers>
#include <random>

namespace korvo::sim {

struct SimAudioSource::Shared {
    // Borrowed, as is the plan: the shared state keeps itself alive but neither of these.
    const SimTuning* tuning;
    const BandPlan* plan;
    Options options;
    mutable std::mutex mutex;
    mutable std::condition_variable produced;
    std::uint64_t frames = 0;
    std::atomic<bool> unplugged{false};
};

namespace {

// One element's generator: its phase and noise state, fed by the probe.
struct Generator {
    std::shared_ptr<SimAudioSource::Shared> shared;
    double phase = 0.0;
    // The fixed seed gives every new element the same noise sequence, which keeps test runs
    // repeatable.
    std::minstd_rand noise{12345};

    void Fill(std::int16_t* samples, std::size_t frames)
    {
        const auto& s = *shared;
        // Looked up once per call, so a retune is heard from the next buffer on, not in the middle
        // of one.
        const auto station = s.plan->StationAt(s.tuning->fm(), s.tuning->kHz());
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        const double step = station ? 2.0 * std::numbers::pi * station->toneHz / SimAudioSource::kRate : 0.0;
        for (std::size_t i = 0; i < frames; ++i) {
            double value;
            if (station) {
                value = s.options.toneLevel * std::sin(phase);
                // The phase carries over from buffer to buffer, which avoids a click at each
                // boundary. Wrapping it at a full turn keeps it small and the sine precise over
                // long runs.
                phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
            } else {
                value = s.options.noiseLevel * uniform(noise);
            }
            // Clamping first keeps levels above 1 from overflowing 16 bits. A value of 0.5 becomes
            // 16384.
            const auto sample =
                static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
            samples[2 * i] = sample;
            samples[2 * i + 1] = sample;
        }
    }
};

// A capture device hands over a period once it has been filled, so its
// audio leaves the source when the period ends; the test source would push
// it when the period starts, one period earlier than any real device. A
// live source's buffers start at running time 0 in a segment from 0, so the
// time stamp is the running time.
void WaitForEndOfPeriod(GstPad* pad, GstBuffer* buffer)
{
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || !GST_CLOCK_TIME_IS_VALID(duration))
        return;
    const GstPtr<GstElement> element = Adopt(gst_pad_get_parent_element(pad));
    if (!element)
        return;
    GstClock* clock = gst_element_get_clock(element.get());
    if (!clock)
        return;
    const GstClockTime end = gst_element_get_base_time(element.get()) + pts + duration;
    const GstClockID id = gst_clock_new_single_shot_id(clock, end);
    gst_clock_id_wait(id, nullptr);
    gst_clock_id_unref(id);
    gst_object_unref(clock);
}

GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* generator = static_cast<Generator*>(data);
    if (generator->shared->unplugged.load()) {
        // What a capture element does when its device vanishes mid-stream.
        const GstPtr<GstElement> element = Adopt(gst_pad_get_parent_element(pad));
        const GstPtr<GError> error =
            Adopt(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "capture device removed"));
        gst_element_post_message(
            element.get(), gst_message_new_error(GST_OBJECT(element.get()), error.get(), "simulated unplug"));
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
        // A handled probe owns the buffer it stops.
        gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;
        return GST_PAD_PROBE_HANDLED;
    }
    if (generator->shared->options.live)
        WaitForEndOfPeriod(pad, GST_PAD_PROBE_INFO_BUFFER(info));
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_GAP); // the test source marks its silence as a gap
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return GST_PAD_PROBE_OK;
    const std::size_t frames = map.size / (SimAudioSource::kChannels * sizeof(std::int16_t));
    generator->Fill(reinterpret_cast<std::int16_t*>(map.data), frames);
    gst_buffer_unmap(buffer, &map);

    auto& shared = *generator->shared;
    {
        std::lock_guard lock(shared.mutex);
        shared.frames += frames;
    }
    shared.produced.notify_all();
    return GST_PAD_PROBE_OK;
}

} // namespace

SimAudioSource::SimAudioSource(const SimTuning& tuning, const BandPlan& plan)
    : SimAudioSource(tuning, plan, Options{})
{
}

SimAudioSource::SimAudioSource(const SimTuning& tuning, const BandPlan& plan, Options options)
    : shared_(std::make_shared<Shared>())
{
    shared_->tuning = &tuning;
    shared_->plan = &plan;
    shared_->options = options;
}

// audiotestsrc gives the pacing, timestamps and buffers; a probe on its
// output writes the programme into each buffer.
GstElement* SimAudioSource::CreateElement()
{
    GstPtr<GstElement> bin = Sink(gst_bin_new(nullptr));
    const GstPtr<GstElement> src = Sink(gst_element_factory_make("audiotestsrc", nullptr));
    const GstPtr<GstElement> format = Sink(gst_element_factory_make("capsfilter", nullptr));
    if (!bin || !src || !format)
        return nullptr;
    g_object_set(src.get(), "is-live", static_cast<gboolean>(shared_->options.live), "wave", 4 /* silence */,
                 "samplesperbuffer", kFramesPerBuffer, nullptr);
    // OnBuffer writes 16-bit interleaved stereo without looking at the negotiated format, so this
    // filter must force exactly that.
    const GstPtr<GstCaps> caps = Adopt(gst_caps_new_simple(
        "audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING, "interleaved", "channels",
        G_TYPE_INT, kChannels, "rate", G_TYPE_INT, kRate, nullptr));
    g_object_set(format.get(), "caps", caps.get(), nullptr);
    gst_bin_add_many(GST_BIN(bin.get()), src.get(), format.get(), nullptr);
    gst_element_link(src.get(), format.get());

    const GstPtr<GstPad> srcPad = Adopt(gst_element_get_static_pad(src.get(), "src"));
    // Each element gets its own Generator, which is deleted along with the probe. Its shared
    // pointer lets the element outlive this object.
    gst_pad_add_probe(srcPad.get(), GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, new Generator{shared_},
                      [](gpointer data) { delete static_cast<Generator*>(data); });

    const GstPtr<GstPad> out = Adopt(gst_element_get_static_pad(format.get(), "src"));
    // The ghost pad exposes the filter's output as the bin's own, since pads inside a bin cannot
    // be linked directly from outside.
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", out.get()));
    // Handed over floating, as a factory's elements are.
    g_object_force_floating(G_OBJECT(bin.get()));
    return bin.release();
}

void SimAudioSource::Unplug()
{
    // Takes effect when the next buffer reaches the probe. An element started while the flag is
    // set fails on its first buffer.
    shared_->unplugged.store(true);
}

void SimAudioSource::Replug()
{
    shared_->unplugged.store(false);
}

std::uint64_t SimAudioSource::FramesProduced() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->frames;
}

bool SimAudioSource::WaitForFramesProduced(std::uint64_t total, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(shared_->mutex);
    // The predicate covers frames produced before the call and spurious wake-ups; false means that
    // the time ran out.
    return shared_->produced.wait_for(lock, timeout, [&] { return shared_->frames >= total; });
}

} // namespace korvo::sim
