/*
 * Turns the simulated receiver's plug changes into device events: a listener on the receiver posts
 * each change to the dispatcher, and the posted task calls the handler if its registration still
 * exists.
 */
#include "sim/SimDeviceWatcher.h"

#include "sim/SimReceiver.h"

namespace korvo::sim {
namespace {

class SimRegistration final : public DeviceWatcher::Registration {
public:
    SimRegistration(std::shared_ptr<SimReceiver> receiver, std::shared_ptr<UiDispatcher> dispatcher,
                    DeviceWatcher::Handler handler)
        : receiver_(std::move(receiver)),
          handler_(std::make_shared<DeviceWatcher::Handler>(std::move(handler)))
    {
        // Only the registration owns the handler. An event still queued when the registration is
        // destroyed finds the weak pointer expired and does nothing, and the lock taken for a call
        // keeps the handler alive until that call returns.
        std::weak_ptr<DeviceWatcher::Handler> weak = handler_;
        listener_ = receiver_->addPlugListener([weak, dispatcher](bool plugged) {
            const DeviceEvent event = plugged ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
            dispatcher->post([weak, event] {
                if (auto h = weak.lock())
                    (*h)(event, DeviceBroadcast{DBT_DEVTYP_DEVICEINTERFACE, SimReceiver::InterfaceName()});
            });
        });
    }
    // Stops new events; those already posted are dropped by the weak pointer.
    ~SimRegistration() override { receiver_->removePlugListener(listener_); }

private:
    std::shared_ptr<SimReceiver> receiver_;
    std::shared_ptr<DeviceWatcher::Handler> handler_;
    int listener_;
};

} // namespace

SimDeviceWatcher::SimDeviceWatcher(std::shared_ptr<SimReceiver> receiver,
                                   std::shared_ptr<UiDispatcher> dispatcher)
    : receiver_(std::move(receiver)), dispatcher_(std::move(dispatcher))
{
}

std::unique_ptr<DeviceWatcher::Registration> SimDeviceWatcher::watch(Handler handler)
{
    // Without a dispatcher there is nowhere to deliver events, so callers must expect null.
    if (!dispatcher_)
        return nullptr;
    return std::make_unique<SimRegistration>(receiver_, dispatcher_, std::move(handler));
}

} // namespace korvo::sim
