#pragma once

#include "platform/HidTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace korvo {

// One open hidraw node (or anything that keeps report boundaries the same
// way, such as a SOCK_SEQPACKET socket).
//
// Writes go through a writer thread of the handle's own, so that a write the
// device does not take can be abandoned after the caller's time-out: the
// writer keeps its own copy of the report, and the next write waits (within
// its own time-out) until the abandoned one has ended. Reads wait in poll()
// on the device and an eventfd that cancelRead() signals.
class HidrawDevice final : public HidDevice {
public:
    // Takes ownership of `fd`. `numberedReports`: the device puts a report ID
    // in front of its input reports itself.
    HidrawDevice(int fd, bool numberedReports);
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    // Opens a hidraw node for reading and writing; null on failure.
    static std::unique_ptr<HidrawDevice> Open(const std::string& path);

    HidWriteResult write(const std::uint8_t* report, std::size_t length, int timeoutMs) override;
    HidReadResult read(std::vector<std::uint8_t>& report) override;
    void cancelRead() override;

private:
    struct Writer;
    static void RunWriter(std::shared_ptr<Writer> writer);

    int fd_;
    int cancelFd_;
    bool numberedReports_;
    std::shared_ptr<Writer> writer_;
    std::thread writerThread_;
};

// Whether a HID report descriptor declares report IDs (a Report ID item).
bool ReportDescriptorUsesReportIds(const std::uint8_t* descriptor, std::size_t length);

} // namespace korvo
