#pragma once

#include "platform/Equalizer.h"

#include <array>

namespace korvo {

// The gains the listening equaliser plays with, moved toward the ones asked
// for a little at each buffer: a jump of many decibels, even spread over
// one buffer, would be heard as a thump. (Within a buffer EqualizerFilter
// glides from one step to the next, and a band coming in from passthrough
// starts from an empty history, so its first step is a full one.) Values are the preamp (index 0) and
// the ten bands, in decibels; the latch off asks for 0 dB everywhere, where
// the element passes the audio through untouched.
class EqualizerRamp {
public:
    static constexpr int kValueCount = kEqualizerBandCount + 1;
    using Values = std::array<double, kValueCount>;
    // The largest change of one value per buffer (50 ms of audio): a full
    // swing of 24 dB takes eight buffers.
    static constexpr double kStepDb = 3.0;
    // The bands never go from a gain straight to 0 dB everywhere: they
    // pass one buffer at this gain first (or on their way through 0 dB),
    // where what the filters still ring with dies away before the element
    // stops filtering.
    static constexpr double kLandingDb = 0.01;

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

} // namespace korvo
