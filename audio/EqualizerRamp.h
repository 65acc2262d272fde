#pragma once

#include "platform/Equalizer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvo {

// The gains the listening equaliser plays with, moved toward the ones asked
// for a little at each buffer: a jump of many decibels between two samples
// would be heard as a click, and a filter coming back from passthrough
// starts from old history that only a small gain keeps inaudible. (The
// bands' filters smooth each step themselves; the preamp ramps across the
// buffer, ApplyPreamp.) Values are
// the preamp (index 0) and the ten bands, in decibels; the latch off asks
// for 0 dB everywhere, where the elements pass the audio through untouched.
class EqualizerRamp {
public:
    static constexpr int kValueCount = kEqualizerBandCount + 1;
    using Values = std::array<double, kValueCount>;
    // The largest change of one value per buffer (50 ms of audio): a full
    // swing of 24 dB takes eight buffers.
    static constexpr double kStepDb = 3.0;
    // The bands never go from a gain straight to 0 dB everywhere: there the
    // element stops filtering at once and drops what its filters still
    // ring with, a click. They pass one buffer at this gain first (or on
    // their way through 0 dB), which the filters follow smoothly; from it
    // the step to passthrough is inaudible.
    static constexpr double kLandingDb = 0.01;
    // Out of passthrough the first step is this small: the filters start
    // from the history they had when they stopped, and a larger gain would
    // make that heard.
    static constexpr double kFirstStepDb = 1.0;

    static Values TargetOf(const EqualizerSettings& settings);

    void SetTarget(const Values& target) { target_ = target; }
    // Starts at the target at once (a new branch, before any audio).
    void Jump() { current_ = target_; }
    // Moves every value at most kStepDb toward its target; false when all
    // were there already.
    bool Step();
    bool Settled() const { return current_ == target_; }
    const Values& Current() const { return current_; }

private:
    Values current_{};
    Values target_{};
};

// The preamp on interleaved 16-bit samples: a gain that moves from
// `fromDb` at the first frame to `toDb` at the last, sample by sample, so
// even a large change has no step in it; results beyond full scale are held
// there. 0 dB to 0 dB leaves the samples untouched (false: nothing to do).
bool ApplyPreamp(std::int16_t* samples, std::size_t frames, int channels, double fromDb, double toDb);

} // namespace korvo
