#pragma once

#include "platform/HidTransport.h"

#include <memory>

namespace korvo::sim {

class SimReceiver;

// One open handle on the simulated receiver. Writes never wait: a hanging
// write comes back TimedOut at once, as the real transport's would after
// its wait.
class SimHidDevice final : public HidDevice {
public:
    SimHidDevice(std::shared_ptr<SimReceiver> receiver, int handle);
    ~SimHidDevice() override;

    HidWriteResult write(const std::uint8_t* report, std::size_t length, int timeoutMs) override;
    HidReadResult read(std::vector<std::uint8_t>& report) override;
    void cancelRead() override;

private:
    std::shared_ptr<SimReceiver> receiver_;
    int handle_;
};

} // namespace korvo::sim
