#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo {

// One HID interface that is present: where to open it, whose it is, and the
// name under which arrival and removal events announce it.
struct HidInterfaceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string interfaceName;
};

enum class HidWriteResult {
    Written,  // the report went out
    Failed,   // the device refused it or is gone
    TimedOut, // still pending when the wait ended; abandoned (it may still go out later, intact)
};

enum class HidReadResult {
    Report,    // one input report arrived
    Cancelled, // cancelRead() was called
    Failed,    // the device is gone or the read failed
};

// One open handle on a HID interface. write() belongs to one thread at a
// time, read() to another; cancelRead() may come from any thread.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Writes one output report, report-ID byte first, waiting at most
    // `timeoutMs` for it to go out.
    virtual HidWriteResult write(const std::uint8_t* report, std::size_t length, int timeoutMs) = 0;

    // Waits for the next input report and returns it with its report-ID byte
    // in front (0 when the device does not number its reports).
    virtual HidReadResult read(std::vector<std::uint8_t>& report) = 0;

    // Wakes a pending read; this and every later read return Cancelled.
    virtual void cancelRead() = 0;
};

// Finds and opens HID interfaces.
class HidTransport {
public:
    virtual ~HidTransport() = default;
    virtual std::vector<HidInterfaceInfo> enumerate() = 0;
    // A new, independent handle on the interface at `path`; null on failure.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
};

} // namespace korvo
