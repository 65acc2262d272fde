#pragma once

#include "platform/DeviceChange.h"

#include <functional>
#include <memory>

namespace korvo {

// Reports arrivals and removals of HID interfaces.
class DeviceWatcher {
public:
    using Handler = std::function<void(DeviceEvent event, const DeviceBroadcast& data)>;

    // Keeps events coming while it exists; destroy it on the UI thread.
    class Registration {
    public:
        virtual ~Registration() = default;
    };

    virtual ~DeviceWatcher() = default;

    // Calls `handler` on the UI thread with DBT_DEVICEARRIVAL or
    // DBT_DEVICEREMOVECOMPLETE for every HID interface that comes or goes,
    // until the registration is destroyed (events already on their way are
    // dropped then). Null when events cannot be watched.
    virtual std::unique_ptr<Registration> watch(Handler handler) = 0;
};

} // namespace korvo
