#pragma once

#include "app/RadioController.h"

#include <memory>

namespace korvo {
namespace sim {
class SimReceiver;
}

// The controller's seams on the simulated receiver: its HID side and device
// events, and its audio played on the machine's sound output when there is
// one (else in real time into nothing).
ControllerSeams DemoSeams(const std::shared_ptr<sim::SimReceiver>& receiver);

} // namespace korvo
