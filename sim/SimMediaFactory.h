#pragma once

#include "audio/MediaFactory.h"
#include "sim/ListenerSink.h"
#include "sim/SimAudioSource.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace korvo::sim {

// The media factory of tests and the demo: the simulated receiver is the
// audio input (listed as "USB Audio Device" unless told otherwise), and the
// renderer is a listener sink that keeps what a person would hear.
class SimMediaFactory final : public MediaFactory {
public:
    explicit SimMediaFactory(const SimTuning& tuning, SimAudioSource::Options options = {},
                             bool listenerSync = false);

    // The inputs the system lists, in order.
    void SetInputs(std::vector<std::string> inputs);
    // The named inputs of the receiver's capture device; none: not exposed.
    void SetInputPins(std::optional<std::vector<std::string>> pins);
    // The input last enabled through EnableInput, empty when none.
    std::string EnabledInput() const;

    SimAudioSource& Source() { return source_; }
    ListenerSink& Listener() { return listener_; }

    std::vector<std::string> ListAudioInputs() override;
    GstElement* CreateCaptureElement(const std::string& friendlyName) override;
    GstElement* CreateRenderer() override;
    std::optional<std::vector<std::string>> ListInputs(const std::string& friendlyName) override;
    HResult EnableInput(const std::string& friendlyName, const std::string& input) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> inputs_{"USB Audio Device"};
    std::optional<std::vector<std::string>> pins_{std::vector<std::string>{"Microphone"}};
    std::string enabledInput_;
    SimAudioSource source_;
    ListenerSink listener_;
};

} // namespace korvo::sim
