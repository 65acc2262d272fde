#pragma once

#include "platform/DeviceWatcher.h"
#include "platform/UiDispatcher.h"

#include <memory>

namespace korvo {

// Watches the hidraw subsystem through a libudev monitor. A small thread of
// each registration waits on the monitor and posts every arrival and removal
// to the UI thread.
class UdevDeviceWatcher final : public DeviceWatcher {
public:
    explicit UdevDeviceWatcher(std::shared_ptr<UiDispatcher> dispatcher);
    std::unique_ptr<Registration> watch(Handler handler) override;

private:
    std::shared_ptr<UiDispatcher> dispatcher_;
};

} // namespace korvo
