/*
 * Supplies the media graph with simulated elements: captures come from one audio source and
 * renderers from one listener, so their counters span every graph built. The input lists and the
 * enabled input are guarded by a mutex.
 */
#include "sim/SimMediaFactory.h"

#include <algorithm>
#include <gst/gst.h>

namespace korvo::sim {

SimMediaFactory::SimMediaFactory(const SimTuning& tuning, SimAudioSource::Options options, bool listenerSync)
    : source_(tuning, BandPlan::Default(), options), listener_(listenerSync)
{
}

void SimMediaFactory::SetInputs(std::vector<std::string> inputs)
{
    std::lock_guard lock(mutex_);
    inputs_ = std::move(inputs);
}

void SimMediaFactory::SetInputPins(std::optional<std::vector<std::string>> pins)
{
    std::lock_guard lock(mutex_);
    // No value and an empty list stay distinct, and ListInputs hands back whichever was set.
    pins_ = std::move(pins);
}

std::string SimMediaFactory::EnabledInput() const
{
    std::lock_guard lock(mutex_);
    return enabledInput_;
}

std::vector<std::string> SimMediaFactory::ListAudioInputs()
{
    std::lock_guard lock(mutex_);
    return inputs_;
}

GstElement* SimMediaFactory::CreateCaptureElement(const std::string& friendlyName)
{
    {
        // The lock covers only the name check, not the element's creation.
        std::lock_guard lock(mutex_);
        if (std::find(inputs_.begin(), inputs_.end(), friendlyName) == inputs_.end())
            return nullptr;
    }
    // Repeated calls are harmless, so no earlier initialisation is required.
    gst_init(nullptr, nullptr);
    return source_.CreateElement();
}

GstElement* SimMediaFactory::CreateRenderer()
{
    gst_init(nullptr, nullptr);
    return listener_.CreateElement();
}

std::optional<std::vector<std::string>> SimMediaFactory::ListInputs(const std::string&)
{
    std::lock_guard lock(mutex_);
    return pins_;
}

HResult SimMediaFactory::EnableInput(const std::string&, const std::string& input)
{
    std::lock_guard lock(mutex_);
    // Any name is accepted, even one absent from the pins, and EnabledInput reports the latest.
    enabledInput_ = input;
    return S_OK;
}

} // namespace korvo::sim
