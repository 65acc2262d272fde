#pragma once

#include "platform/HidTransport.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace korvo {

// The udev properties of one hidraw device, merged with those of its parent
// HID device (which carries HID_ID) when that is still there.
using UdevProperties = std::map<std::string, std::string>;

// "HID#Vid_1209&Pid_4b52#hidraw3": contains the hardware-ID text the radio
// looks for, in its exact case.
std::string MakeHidInterfaceName(std::uint16_t vendorId, std::uint16_t productId, const std::string& node);

// Path, vendor, product and interface name of a hidraw device. Vendor and
// product come from HID_ID ("0003:00001209:00004B52"), else from the HID
// device's folder in DEVPATH ("0003:1209:4B52.0007"), which is all a removal
// event still has. None without a device node or without IDs.
std::optional<HidInterfaceInfo> ParseHidInterface(const UdevProperties& properties);

} // namespace korvo
