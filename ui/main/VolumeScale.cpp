#include "ui/main/VolumeScale.h"

#include <algorithm>
#include <cmath>

namespace korvo::VolumeScale {
namespace {

// 10^((100 - position) * 0.04): 100 at position 50, 10000 at 0.
double Attenuation(int position)
{
    return std::pow(10.0, (100 - position) * 0.04);
}

} // namespace

std::int32_t VolumeAt(int position)
{
    return static_cast<std::int32_t>(-1.0 * Attenuation(position));
}

int StepUp(int position)
{
    return position < 99 ? position + 1 : position;
}

int StepDown(int position)
{
    if (position > 0)
        --position;
    return std::min(position, 92);
}

std::int32_t StepVolume(int position)
{
    return -static_cast<std::int32_t>(Attenuation(position) + 0.5);
}

int PositionOf(std::int32_t volume)
{
    // Full volume (0) has no logarithm: it is the top of the scale.
    if (volume >= -1)
        return 100;
    const double steps = std::log10(-static_cast<double>(volume)) / 0.04 + 0.5;
    return std::clamp(100 - static_cast<int>(steps), 0, 100);
}

} // namespace korvo::VolumeScale
