#pragma once

#include "audio/MediaFactory.h"

#include <memory>

namespace korvo::ctl {

// korvoctl's media factory: the audio inputs of another factory (the
// system's devices, or the simulated receiver's source) and a sound output
// that keeps a live source running in real time on any machine: the
// system's output (autoaudiosink) when it can be opened, otherwise a
// clocked null sink (fakesink sync=true). `soundOff` always takes the null
// sink.
class CtlMediaFactory final : public MediaFactory {
public:
    CtlMediaFactory(std::shared_ptr<MediaFactory> inputs, bool soundOff);

    std::vector<std::string> ListAudioInputs() override;
    GstElement* CreateCaptureElement(const std::string& friendlyName) override;
    GstElement* CreateRenderer() override;
    std::optional<std::vector<std::string>> ListInputs(const std::string& friendlyName) override;
    HResult EnableInput(const std::string& friendlyName, const std::string& input) override;

    // A floating autoaudiosink that reached READY, or null.
    static GstElement* CreateSoundOutput();
    // A floating fakesink that plays in real time.
    static GstElement* CreateClockedNullSink();

private:
    std::shared_ptr<MediaFactory> inputs_;
    bool soundOff_;
    bool soundMissing_ = false; // the system's output failed once: don't try again
};

} // namespace korvo::ctl
