/*
 * Turns udev events for hidraw nodes into arrival and removal calls made through the dispatcher.
 * watch() creates a registration whose start() sets up the monitor, a stop eventfd and a thread;
 * Run() waits on both descriptors, and Receive() turns an event into a posted task. Destroying the
 * registration stops the thread and silences tasks still queued.
 */
#include "platform/UdevDeviceWatcher.h"

#include "platform/UdevEnumeration.h"

#include <cerrno>
#include <cstring>
#include <libudev.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace korvo {
namespace {

class UdevRegistration final : public DeviceWatcher::Registration {
public:
    UdevRegistration(std::shared_ptr<UiDispatcher> dispatcher, DeviceWatcher::Handler handler)
        : dispatcher_(std::move(dispatcher)),
          handler_(std::make_shared<DeviceWatcher::Handler>(std::move(handler)))
    {
    }

    // Also cleans up after a start() that failed half-way, hence a test for each resource. The
    // join comes first because Run() uses the monitor and stopFd_ until it returns.
    ~UdevRegistration() override
    {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(stopFd_, &one, sizeof one);
            thread_.join();
        }
        if (stopFd_ >= 0)
            ::close(stopFd_);
        if (monitor_)
            udev_monitor_unref(monitor_);
        if (udev_)
            udev_unref(udev_);
    }

    bool start()
    {
        udev_ = udev_new();
        if (!udev_)
            return false;
        // The "udev" source delivers events after udev has processed them, so the properties its
        // rules add are present.
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        // The filter is set before receiving is enabled, so events of other subsystems do not
        // queue up.
        if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0)
            return false;
        stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd_ < 0)
            return false;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    void Run()
    {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {udev_monitor_get_fd(monitor_), POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Stop is tested before the monitor, so events still waiting at shutdown are dropped.
            if (fds[0].revents & POLLIN)
                return;
            if (fds[1].revents & POLLIN)
                Receive();
        }
    }

    void Receive()
    {
        // POLLIN does not guarantee a device: the call can still return null.
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            return;
        const char* action = udev_device_get_action(device);
        const char* syspath = udev_device_get_syspath(device);
        const auto info = ParseHidInterface(CollectHidrawProperties(device));
        // The syspath is the same in the add and remove events of one device, which makes it the
        // key that pairs them.
        const std::string key = syspath ? syspath : "";
        if (action && std::strcmp(action, "add") == 0 && info) {
            names_[key] = info->interfaceName;
            Post(DBT_DEVICEARRIVAL, info->interfaceName);
        } else if (action && std::strcmp(action, "remove") == 0) {
            // The name announced at arrival, so arrival and removal match.
            const auto known = names_.find(key);
            if (known != names_.end()) {
                Post(DBT_DEVICEREMOVECOMPLETE, known->second);
                names_.erase(known);
            } else if (info) {
                // No arrival was recorded, as for a device plugged in before the watch began, so
                // the name is rebuilt from the removal event itself.
                Post(DBT_DEVICEREMOVECOMPLETE, info->interfaceName);
            }
        }
        udev_device_unref(device);
    }

    void Post(DeviceEvent event, std::string name)
    {
        // A weak reference, so a queued task does not keep the handler alive once the registration
        // is gone.
        std::weak_ptr<DeviceWatcher::Handler> handler = handler_;
        dispatcher_->post([handler, event, name = std::move(name)] {
            // The lock holds the handler for the length of the call, even if the handler destroys
            // its own registration.
            if (auto h = handler.lock())
                (*h)(event, DeviceBroadcast{DBT_DEVTYP_DEVICEINTERFACE, name});
        });
    }

    std::shared_ptr<UiDispatcher> dispatcher_;
    // The only lasting strong reference; queued tasks depend on it to tell whether the
    // registration still exists.
    std::shared_ptr<DeviceWatcher::Handler> handler_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int stopFd_ = -1;
    std::map<std::string, std::string> names_; // watcher thread only
    std::thread thread_;
};

} // namespace

UdevDeviceWatcher::UdevDeviceWatcher(std::shared_ptr<UiDispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher))
{
}

std::unique_ptr<DeviceWatcher::Registration> UdevDeviceWatcher::watch(Handler handler)
{
    if (!dispatcher_)
        return nullptr;
    auto registration = std::make_unique<UdevRegistration>(dispatcher_, std::move(handler));
    // On failure the unique_ptr destroys the partly started registration, which releases whatever
    // start() had acquired.
    if (!registration->start())
        return nullptr;
    return registration;
}

} // namespace korvo
