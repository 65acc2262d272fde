#pragma once

#include <cstdint>
#include <string>

namespace korvo {

// Device-change events, with the codes the radio's event handling knows.
using DeviceEvent = std::uint32_t;
inline constexpr DeviceEvent DBT_DEVNODES_CHANGED = 0x0007;
inline constexpr DeviceEvent DBT_DEVICEARRIVAL = 0x8000;
inline constexpr DeviceEvent DBT_DEVICEREMOVECOMPLETE = 0x8004;

inline constexpr std::uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

// What an event is about: the kind of device and, for device interfaces, the
// interface name.
struct DeviceBroadcast {
    std::uint32_t deviceType = DBT_DEVTYP_DEVICEINTERFACE;
    std::string name;
};

// Receives device-change events on the UI thread (the main window is one; it
// passes each event on to the radio's OnDeviceChange).
class DeviceNotifyTarget {
public:
    virtual ~DeviceNotifyTarget() = default;
    virtual void OnDeviceChangeMessage(DeviceEvent event, const DeviceBroadcast* data) = 0;
};

} // namespace korvo
