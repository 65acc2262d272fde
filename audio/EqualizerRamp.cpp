/*
 * Turns equaliser settings into target gains and moves the current gains towards them by a bounded
 * step per call, with an extra stop just before all bands reach 0 dB.
 */
#include "audio/EqualizerRamp.h"

#include <algorithm>
#include <cmath>

namespace korvo {

EqualizerRamp::Values EqualizerRamp::TargetOf(const EqualizerSettings& settings)
{
    Values target{};
    // Switched off gives the same target as every gain at 0 dB.
    if (!settings.on)
        return target;
    const EqualizerSettings clamped = ClampedEqualizer(settings);
    target[0] = clamped.preampDb;
    std::copy(clamped.gainsDb.begin(), clamped.gainsDb.end(), target.begin() + 1);
    return target;
}

namespace {

bool BandsAllAt(const EqualizerRamp::Values& values, double limitDb)
{
    return std::all_of(values.begin() + 1, values.end(),
                       [limitDb](double v) { return std::abs(v) <= limitDb; });
}

} // namespace

bool EqualizerRamp::Step()
{
    if (Settled())
        return false;
    Values next = current_;
    for (int i = 0; i < kValueCount; ++i) {
        double& value = next[static_cast<std::size_t>(i)];
        const double target = target_[static_cast<std::size_t>(i)];
        // Landing on the target exactly matters: 0 dB everywhere is what
        // lets the element pass the audio through bit for bit.
        value = std::abs(target - value) <= kStepDb ? target : value + (target > value ? kStepDb : -kStepDb);
    }
    // Bands about to be all at 0 dB, with one still beyond kLandingDb, first stop at that
    // distance, each keeping its sign; bands already at 0 stay there, and the preamp is not held.
    if (BandsAllAt(next, 0.0) && !BandsAllAt(current_, kLandingDb)) {
        for (std::size_t i = 1; i < next.size(); ++i) {
            if (current_[i] != 0.0)
                next[i] = std::copysign(kLandingDb, current_[i]);
        }
    }
    current_ = next;
    // The step that arrives also returns true; only a later call reports false.
    return true;
}

} // namespace korvo
