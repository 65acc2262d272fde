/*
 * Translates between the integer scales of the callers and the linear properties of the two
 * GStreamer elements. Nothing is cached: the getters read the elements back. Until Reset supplies
 * an element, the calls that need it return E_FAIL, whatever value they are given.
 */
#include "audio/AudioControl.h"

#include <algorithm>
#include <cmath>
#include <gst/gst.h>

namespace korvo {

AudioControl::AudioControl(GstElement* volume, GstElement* panorama)
{
    Reset(volume, panorama);
}

void AudioControl::Reset(GstElement* volume, GstElement* panorama)
{
    // The new references replace the old ones, which are released; null leaves the control empty.
    volume_ = Ref(volume);
    panorama_ = Ref(panorama);
}

double AudioControl::ToLinear(std::int32_t volume)
{
    if (volume <= kSilent)
        return 0.0;
    // A factor of ten in amplitude is 2000 units, so -2000 gives 0.1. Values above 0 are held at
    // full volume.
    return std::pow(10.0, std::min(volume, 0) / 2000.0);
}

std::int32_t AudioControl::FromLinear(double linear)
{
    if (linear <= 0.0)
        return kSilent;
    // The inverse of ToLinear: 0.5 gives -602. The clamp keeps tiny or amplified levels within the
    // scale.
    const double v = std::round(2000.0 * std::log10(linear));
    return static_cast<std::int32_t>(std::clamp(v, double(kSilent), 0.0));
}

HResult AudioControl::PutVolume(std::int32_t volume)
{
    if (!volume_)
        return E_FAIL;
    if (volume < kSilent || volume > 0)
        return E_INVALIDARG;
    g_object_set(volume_.get(), "volume", ToLinear(volume), nullptr);
    return S_OK;
}

HResult AudioControl::GetVolume(std::int32_t& volume) const
{
    if (!volume_)
        return E_FAIL;
    double linear = 1.0;
    g_object_get(volume_.get(), "volume", &linear, nullptr);
    volume = FromLinear(linear);
    return S_OK;
}

HResult AudioControl::PutBalance(std::int32_t balance)
{
    if (!panorama_)
        return E_FAIL;
    if (balance < -10000 || balance > 10000)
        return E_INVALIDARG;
    g_object_set(panorama_.get(), "panorama", static_cast<float>(balance / 10000.0), nullptr);
    return S_OK;
}

HResult AudioControl::GetBalance(std::int32_t& balance) const
{
    if (!panorama_)
        return E_FAIL;
    float pan = 0.0F;
    g_object_get(panorama_.get(), "panorama", &pan, nullptr);
    // Rounded rather than cut off, so that float error does not shift the balance by one unit.
    balance = static_cast<std::int32_t>(std::lround(pan * 10000.0));
    return S_OK;
}

} // namespace korvo
