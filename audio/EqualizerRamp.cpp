#include "audio/EqualizerRamp.h"

#include <algorithm>

namespace korvo {

EqualizerRamp::Values EqualizerRamp::TargetOf(const EqualizerSettings& settings)
{
    Values target{};
    if (!settings.on)
        return target;
    const EqualizerSettings clamped = ClampedEqualizer(settings);
    target[0] = clamped.preampDb;
    std::copy(clamped.gainsDb.begin(), clamped.gainsDb.end(), target.begin() + 1);
    return target;
}

bool EqualizerRamp::Step()
{
    if (Settled())
        return false;
    for (int i = 0; i < kValueCount; ++i) {
        double& value = current_[static_cast<std::size_t>(i)];
        const double target = target_[static_cast<std::size_t>(i)];
        // Landing on the target exactly matters: 0 dB everywhere is what
        // lets the elements pass the audio through bit for bit.
        value = std::abs(target - value) <= kStepDb ? target : value + (target > value ? kStepDb : -kStepDb);
    }
    return true;
}

} // namespace korvo
