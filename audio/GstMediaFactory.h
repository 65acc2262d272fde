#pragma once

#include "audio/MediaFactory.h"

namespace korvo {

// The system's audio: capture devices from GstDeviceMonitor ("Audio/Source"),
// sound out through autoaudiosink.
//
// Friendly name of a device: its USB product name as the sound system
// reports it ("device.product.name"), else the ALSA card name
// ("alsa.card_name"), else the monitor's display name. The first two carry
// the receiver's own product string without the sound server's decorations
// (" Analog Stereo"). Monitor sources of outputs are never listed.
class GstMediaFactory final : public MediaFactory {
public:
    std::vector<std::string> ListAudioInputs() override;
    GstElement* CreateCaptureElement(const std::string& friendlyName) override;
    GstElement* CreateRenderer() override;
    std::optional<std::vector<std::string>> ListInputs(const std::string& friendlyName) override;
    HResult EnableInput(const std::string& friendlyName, const std::string& input) override;
};

} // namespace korvo
