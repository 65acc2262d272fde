#pragma once

#include "platform/ResultCodes.h"

#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace korvo {

// Where the engine gets its capture element and its sound output: the real
// system (GstMediaFactory) or the simulated receiver and a listener sink in
// tests and the demo. Elements are returned floating; the engine adds them
// to its pipelines.
class MediaFactory {
public:
    virtual ~MediaFactory() = default;

    // Friendly names of the audio inputs, in the system's enumeration order.
    virtual std::vector<std::string> ListAudioInputs() = 0;
    // The capture element of the input with that exact friendly name, or null.
    virtual GstElement* CreateCaptureElement(const std::string& friendlyName) = 0;
    // The element that plays a branch on the sound device (or to the listener).
    virtual GstElement* CreateRenderer() = 0;

    // The named inputs of a capture device ("Microphone", "Analog Connector"),
    // or none when the device does not expose its inputs by name.
    virtual std::optional<std::vector<std::string>> ListInputs(const std::string& friendlyName) = 0;
    // Switches the named input on for capture; best effort.
    virtual HResult EnableInput(const std::string& friendlyName, const std::string& input) = 0;
};

} // namespace korvo
