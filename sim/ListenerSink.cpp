/*
 * Records the audio that reaches its appsinks and measures it. Each sink's callback runs on a
 * streaming thread, appends the samples to a shared state, wakes waiting callers and then runs the
 * render hook. The measuring methods copy a stretch of samples through LastSamples under the mutex
 * and calculate on the copy, so a long measurement does not hold up the stream. Sinks hold their
 * own reference to the shared state, so they may outlive the listener.
 */
#include "sim/ListenerSink.h"

#include "audio/GstPtr.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <mutex>
#include <numbers>

namespace korvo::sim {

struct ListenerSink::Shared {
    std::size_t keepFrames;
    mutable std::mutex mutex;
    mutable std::condition_variable heard;
    std::deque<std::int16_t> left, right;
    // Counts everything heard and never drops when old samples are discarded, so it can exceed the
    // size of the queues.
    std::uint64_t frames = 0;
    std::shared_ptr<const RenderHook> hook; // guarded by mutex; called outside it

    void Append(const std::int16_t* samples, std::size_t count)
    {
        {
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < count; ++i) {
                left.push_back(samples[2 * i]);
                right.push_back(samples[2 * i + 1]);
            }
            // Both channels are trimmed together and stay equally long. The default of 4 seconds
            // keeps 176400 frames.
            while (left.size() > keepFrames) {
                left.pop_front();
                right.pop_front();
            }
            frames += count;
        }
        // Notified after the lock is released, so that a woken waiter does not block on it at
        // once.
        heard.notify_all();
    }
};

ListenerSink::ListenerSink(bool sync, double keepSeconds) : shared_(std::make_shared<Shared>()), sync_(sync)
{
    shared_->keepFrames = static_cast<std::size_t>(keepSeconds * kRate);
}

GstElement* ListenerSink::CreateElement()
{
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink)
        return nullptr;
    const GstPtr<GstCaps> caps = Adopt(
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                            "interleaved", "channels", G_TYPE_INT, 2, "rate", G_TYPE_INT, kRate, nullptr));
    // The samples are pulled in the callback below, so the signals stay off. With sync off,
    // buffers are taken as they arrive instead of at their clock time.
    g_object_set(sink, "caps", caps.get(), "sync", static_cast<gboolean>(sync_), "emit-signals", FALSE,
                 nullptr);

    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        const GstPtr<GstSample> sample = Adopt(gst_app_sink_pull_sample(appsink));
        if (!sample)
            return GST_FLOW_OK;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            auto& shared = **static_cast<std::shared_ptr<Shared>*>(data);
            const auto* samples = reinterpret_cast<const std::int16_t*>(map.data);
            // A frame is two 16-bit samples, 4 bytes; a buffer of 4096 bytes holds 1024 frames.
            shared.Append(samples, map.size / 4);
            std::shared_ptr<const RenderHook> hook;
            {
                // The hook is copied under the lock and called without it, so it can call
                // FramesHeard or SetRenderHook without deadlock. The copy also keeps a hook alive
                // that is replaced while it runs.
                std::lock_guard lock(shared.mutex);
                hook = shared.hook;
            }
            if (hook)
                (*hook)(samples, map.size / 4, GST_BUFFER_PTS(buffer));
            // The hook's sample pointer is valid only until this point; a hook that needs the data
            // later must copy it.
            gst_buffer_unmap(buffer, &map);
        }
        return GST_FLOW_OK;
    };
    // The sink owns this heap-allocated reference, and the destroy callback frees it.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Shared>(shared_),
                               [](gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); });
    return sink;
}

void ListenerSink::SetRenderHook(RenderHook hook)
{
    std::lock_guard lock(shared_->mutex);
    shared_->hook = hook ? std::make_shared<const RenderHook>(std::move(hook)) : nullptr;
}

std::uint64_t ListenerSink::FramesHeard() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->frames;
}

bool ListenerSink::WaitForFrames(std::uint64_t total, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(shared_->mutex);
    // Returns true at once if the total was already reached, and false if it is still short when
    // the time runs out.
    return shared_->heard.wait_for(lock, timeout, [&] { return shared_->frames >= total; });
}

std::vector<std::int16_t> ListenerSink::LastSamples(int channel, std::size_t frames) const
{
    std::lock_guard lock(shared_->mutex);
    const auto& kept = channel == 0 ? shared_->left : shared_->right;
    // Without this limit the start iterator would lie before the first kept sample.
    frames = std::min(frames, kept.size());
    return {kept.end() - static_cast<std::ptrdiff_t>(frames), kept.end()};
}

double ListenerSink::Rms(int channel, std::size_t frames) const
{
    const auto samples = LastSamples(channel, frames);
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    // Dividing by 32768 maps the lowest sample to -1.0. A sine of amplitude 0.5 gives an RMS of
    // about 0.354.
    for (auto s : samples)
        sum += (s / 32768.0) * (s / 32768.0);
    return std::sqrt(sum / samples.size());
}

double ListenerSink::ToneLevel(int channel, double hz, std::size_t frames) const
{
    const auto samples = LastSamples(channel, frames);
    if (samples.empty())
        return 0.0;
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double coeff = 2.0 * std::cos(w);
    // The recurrence needs just its last two values, so one frequency is measured in a single pass
    // without a full transform.
    double s1 = 0.0, s2 = 0.0;
    for (auto s : samples) {
        const double s0 = s / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Scaling by 2/N turns the magnitude into an amplitude: a 0.5 sine at this frequency, over
    // whole periods, gives about 0.5. Rounding can push a power near zero below it, hence the max
    // before the root.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / samples.size();
}

double ListenerSink::DominantFrequency(int channel, std::size_t frames) const
{
    const auto samples = LastSamples(channel, frames);
    if (samples.size() < 2)
        return 0.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    // A tone crosses zero twice per cycle, so 880 crossings in 44100 frames give 440 Hz. Noise or
    // a constant offset shifts the estimate.
    return crossings * 0.5 * kRate / samples.size();
}

} // namespace korvo::sim
