#pragma once

#include "audio/MediaFactory.h"

#include <functional>
#include <memory>

namespace korvo {

// A media factory that takes its audio inputs from another factory (the
// system's devices, or the simulated receiver's source) and plays on the
// system's sound output (autoaudiosink) when one can be opened, else on a
// fallback sink. The fallback keeps a live source running in real time on a
// machine without sound: by default a clocked null sink (fakesink
// sync=true); the demo uses the listener sink instead. `soundOff` always
// takes the fallback.
class SoundOutputFactory final : public MediaFactory {
public:
    // Makes a floating sink element, or null.
    using SinkMaker = std::function<GstElement*()>;

    SoundOutputFactory(std::shared_ptr<MediaFactory> inputs, bool soundOff, SinkMaker fallback = nullptr);

    std::vector<std::string> ListAudioInputs() override;
    GstElement* CreateCaptureElement(const std::string& friendlyName) override;
    GstElement* CreateRenderer() override;
    std::optional<std::vector<std::string>> ListInputs(const std::string& friendlyName) override;
    HResult EnableInput(const std::string& friendlyName, const std::string& input) override;

    // Whether the last renderer made was the system's sound output.
    bool PlaysOnSystemOutput() const { return systemOutput_; }

    // A floating autoaudiosink that reached READY, or null.
    static GstElement* CreateSoundOutput();
    // A floating fakesink that plays in real time.
    static GstElement* CreateClockedNullSink();

private:
    std::shared_ptr<MediaFactory> inputs_;
    bool soundOff_;
    SinkMaker fallback_;
    bool soundMissing_ = false; // the system's output failed once: don't try again
    bool systemOutput_ = false;
};

} // namespace korvo
