#pragma once

#include "platform/HidTransport.h"

namespace korvo {

// HID interfaces of this computer: hidraw nodes found through libudev.
class HidrawTransport final : public HidTransport {
public:
    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;
};

} // namespace korvo
