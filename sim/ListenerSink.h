#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct _GstElement GstElement;

namespace korvo::sim {

// Stands where a person would listen: an appsink renderer that keeps the
// last seconds of what reached it (44.1 kHz S16LE stereo) and lets a test
// wait for audio and measure it. One ListenerSink can feed many renderers
// over time (every rebuild of a graph makes a new one); they share what
// was heard. Thread-safe.
class ListenerSink {
public:
    static constexpr int kRate = 44100;

    explicit ListenerSink(bool sync = false, double keepSeconds = 4.0);

    // A new floating appsink that records into this listener.
    GstElement* CreateElement();

    // Frames heard so far, over every renderer made here.
    std::uint64_t FramesHeard() const;
    // Waits until `total` frames were heard or the safety bound passes.
    bool WaitForFrames(std::uint64_t total, std::chrono::milliseconds timeout) const;

    // Measures over the last `frames` frames heard (fewer if less was kept);
    // channel 0 is left, 1 right. Levels are relative to full scale.
    double Rms(int channel, std::size_t frames) const;
    // Amplitude of the component at `hz` (Goertzel), 0..1.
    double ToneLevel(int channel, double hz, std::size_t frames) const;
    // The frequency of a tone estimated from zero crossings.
    double DominantFrequency(int channel, std::size_t frames) const;
    // The last `frames` frames of one channel, oldest first.
    std::vector<std::int16_t> LastSamples(int channel, std::size_t frames) const;

    // Called on the streaming thread with each buffer as it is rendered (for
    // a synchronised sink, once the clock reached it): its interleaved
    // stereo samples, its frame count and its time stamp (GstClockTime, or
    // all ones when it has none). A benchmark tells from it when a sound
    // was heard. Replaces the previous hook; an empty one removes it.
    using RenderHook =
        std::function<void(const std::int16_t* samples, std::size_t frames, std::uint64_t pts)>;
    void SetRenderHook(RenderHook hook);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool sync_;
};

} // namespace korvo::sim
