#pragma once

#include "device/UsbRadio.h"
#include "sim/SimMediaFactory.h"
#include "sim/SimReceiver.h"

#include <memory>

namespace korvo {
class UiDispatcher;
}

namespace korvo::sim {

// Where the simulated receiver's sound goes.
enum class SimSound {
    SystemOrListener, // the demo: the system's sound output when one opens, else the listener sink
    SystemOrNullSink, // korvoctl: the system's sound output, else a null sink that keeps real time
    Listener,         // tests, and a program told to be silent: the listener sink only
    NullSink,         // korvoctl --no-sound: a null sink that keeps real time
};

// Everything a program needs to run on the simulated receiver: its HID side
// and device events (`radio`) and its audio (`media`), ready to be handed
// to the radio controller as ControllerSeams{seams.radio, seams.media}.
struct SimulatedSeams {
    std::shared_ptr<SimReceiver> receiver;  // plug, unplug, lights
    std::shared_ptr<SimMediaFactory> audio; // the station's sound; Listener() hears the listener sink
    UsbRadioSeams radio;
    std::shared_ptr<MediaFactory> media;
};

// The simulated receiver (a new one when `receiver` is null) with its
// device events posted through `dispatcher`, and its audio playing in real
// time to the output `sound` names.
SimulatedSeams MakeSimulatedSeams(std::shared_ptr<UiDispatcher> dispatcher, SimSound sound,
                                  std::shared_ptr<SimReceiver> receiver = nullptr);

} // namespace korvo::sim
