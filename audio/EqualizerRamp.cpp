#include "audio/EqualizerRamp.h"

#include <algorithm>
#include <cmath>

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
    if (BandsAllAt(current_, 0.0) && !BandsAllAt(next, 0.0)) {
        // Out of passthrough the filters start from old history: a small
        // first step keeps that inaudible, and one buffer refreshes it.
        for (std::size_t i = 1; i < next.size(); ++i) {
            if (next[i] != 0.0)
                next[i] = std::copysign(std::min(std::abs(next[i]), kFirstStepDb), next[i]);
        }
    } else if (BandsAllAt(next, 0.0) && !BandsAllAt(current_, kLandingDb)) {
        for (std::size_t i = 1; i < next.size(); ++i) {
            if (current_[i] != 0.0)
                next[i] = std::copysign(kLandingDb, current_[i]);
        }
    }
    current_ = next;
    return true;
}

bool ApplyPreamp(std::int16_t* samples, std::size_t frames, int channels, double fromDb, double toDb)
{
    if ((fromDb == 0.0 && toDb == 0.0) || frames == 0 || channels <= 0)
        return false;
    const double from = std::pow(10.0, fromDb / 20.0);
    const double step = (std::pow(10.0, toDb / 20.0) - from) / static_cast<double>(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double gain = from + step * static_cast<double>(frame + 1);
        for (int channel = 0; channel < channels; ++channel) {
            std::int16_t& sample =
                samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
            sample = static_cast<std::int16_t>(std::clamp(std::lrint(sample * gain), -32768L, 32767L));
        }
    }
    return true;
}

} // namespace korvo
