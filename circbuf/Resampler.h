#pragma once

#include <cstddef>
#include <cstdint>
#include <gst/audio/audio-resampler.h>
#include <vector>

namespace korvo::circbuf {

// Interleaved S16 sample-rate conversion over GStreamer's audio resampler.
// Its output lags its input by Latency() input frames: the filter starts with
// half its length of silence.
class Resampler {
public:
    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool Open(int channels, int inRate, int outRate);
    void Close();
    bool IsOpen() const { return resampler_ != nullptr; }

    // Forgets the history and the phase: the next output starts as after Open.
    void Reset();

    // Converts `frames` input frames and appends what they yield to `out`.
    void Process(const int16_t* in, size_t frames, std::vector<int16_t>* out);

    // Input frames the output lags behind.
    size_t Latency() const;

private:
    GstAudioResampler* resampler_ = nullptr;
    int channels_ = 0;
    int inRate_ = 0;
    int outRate_ = 0;
};

} // namespace korvo::circbuf
