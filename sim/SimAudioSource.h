#pragma once

#include "sim/BandPlan.h"
#include "sim/SimTuning.h"

#include <chrono>
#include <cstdint>
#include <memory>

typedef struct _GstElement GstElement;

namespace korvo::sim {

// The simulated receiver's audio function: live 44.1 kHz S16LE stereo in
// 50 ms buffers of whatever `tuning` is tuned to right now - the station's
// signature tone, or low noise between stations. Like a capture device, an
// element hands each buffer over when its period has passed. The tuning and the band
// plan must outlive every element made here.
class SimAudioSource {
public:
    struct Options {
        bool live = true;         // paced by the clock like a capture device
        double toneLevel = 0.5;   // peak amplitude of a station's tone, 0..1
        double noiseLevel = 0.01; // peak amplitude of the noise between stations
    };

    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kFramesPerBuffer = kRate / 20;

    explicit SimAudioSource(const SimTuning& tuning, const BandPlan& plan = BandPlan::Default());
    SimAudioSource(const SimTuning& tuning, const BandPlan& plan, Options options);

    // A new floating source element (a bin with one "src" pad). Elements
    // made by one SimAudioSource share its frame counter.
    GstElement* CreateElement();

    // The capture device goes away: running elements report a stream error
    // and stop; Replug lets new elements play again.
    void Unplug();
    void Replug();

    // Frames produced by its elements so far; a test waits on it to let
    // live audio pass without reading the clock.
    std::uint64_t FramesProduced() const;
    bool WaitForFramesProduced(std::uint64_t total, std::chrono::milliseconds timeout) const;

    struct Shared; // what the elements' generators share with this object

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace korvo::sim
