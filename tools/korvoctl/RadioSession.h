#pragma once

#include "platform/DeviceChange.h"
#include "platform/QtUiDispatcher.h"
#include "tools/korvoctl/ExitCodes.h"
#include "tools/korvoctl/Options.h"

#include <memory>
#include <string>

namespace korvo {
class CRadioController;
class SoundOutputFactory;
namespace sim {
class SimReceiver;
}
} // namespace korvo

namespace korvo::ctl {

// The program's radio controller as korvoctl uses it: created on the
// system's receiver or the simulated one, with the engine's graph events
// and the device arrivals and removals delivered on the event loop.
class RadioSession final : public DeviceNotifyTarget {
public:
    explicit RadioSession(const GlobalOptions& options);
    // Closes the radio and destroys the controller.
    ~RadioSession() override;
    RadioSession(const RadioSession&) = delete;
    RadioSession& operator=(const RadioSession&) = delete;

    CRadioController& Controller() { return *controller_; }

    // What opening the radio came to.
    struct OpenResult {
        ExitCode code = kExitOk;
        std::string message; // for the user when code is not kExitOk
        bool audio = true;   // the audio runs (only false with allowNoAudio)
    };
    // Opens radio and audio with the stored state (the core's OpenRadio).
    // With `allowNoAudio` a radio whose audio cannot start still counts as
    // open (tuning needs no audio) and is tuned to the stored station.
    OpenResult Open(bool allowNoAudio);
    // Closes radio and audio.
    void Close();

    // Whether the audio plays on the system's sound output (false: a null
    // sink, because --no-sound asked for it or no output could be opened).
    bool PlaysSound() const;

    void OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data) override;

private:
    std::shared_ptr<sim::SimReceiver> simReceiver_;
    std::shared_ptr<SoundOutputFactory> sound_;
    QtUiDispatcher engineEvents_;
    CRadioController* controller_ = nullptr;
};

} // namespace korvo::ctl
