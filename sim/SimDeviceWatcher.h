#pragma once

#include "platform/DeviceWatcher.h"
#include "platform/UiDispatcher.h"

#include <memory>

namespace korvo::sim {

class SimReceiver;

// Arrivals and removals of the simulated receiver, posted to the UI thread
// like the udev watcher's.
class SimDeviceWatcher final : public DeviceWatcher {
public:
    SimDeviceWatcher(std::shared_ptr<SimReceiver> receiver, std::shared_ptr<UiDispatcher> dispatcher);
    std::unique_ptr<Registration> watch(Handler handler) override;

private:
    std::shared_ptr<SimReceiver> receiver_;
    std::shared_ptr<UiDispatcher> dispatcher_;
};

} // namespace korvo::sim
