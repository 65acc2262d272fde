#pragma once

#include "platform/HidTransport.h"

#include <memory>

namespace korvo::sim {

class SimReceiver;

// The HID interfaces of a computer with the simulated receiver plugged in:
// a keyboard that is somebody else's, then the receiver while it is plugged.
class SimHidTransport final : public HidTransport {
public:
    explicit SimHidTransport(std::shared_ptr<SimReceiver> receiver);

    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;

    static constexpr const char* kOtherPath = "/dev/sim/hidraw0";

private:
    std::shared_ptr<SimReceiver> receiver_;
};

} // namespace korvo::sim
