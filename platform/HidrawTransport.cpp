/*
 * Lists the hidraw nodes that udev knows and opens one by its path. Each scanned device is reduced
 * to a property map and parsed from that; a node without a device path or IDs is left out of the
 * result.
 */
#include "platform/HidrawTransport.h"

#include "platform/HidrawDevice.h"
#include "platform/UdevEnumeration.h"

#include <libudev.h>

namespace korvo {

std::vector<HidInterfaceInfo> HidrawTransport::enumerate()
{
    std::vector<HidInterfaceInfo> found;
    udev* context = udev_new();
    if (!context)
        return found;
    udev_enumerate* enumeration = udev_enumerate_new(context);
    if (enumeration && udev_enumerate_add_match_subsystem(enumeration, "hidraw") >= 0 &&
        udev_enumerate_scan_devices(enumeration) >= 0) {
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration))
        {
            // The scan yields syspaths only. A device unplugged since then gives null here and is
            // skipped.
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            if (auto info = ParseHidInterface(CollectHidrawProperties(device)))
                found.push_back(std::move(*info));
            udev_device_unref(device);
        }
    }
    // Also reached when matching or scanning failed, so the references are dropped on that path
    // too.
    if (enumeration)
        udev_enumerate_unref(enumeration);
    udev_unref(context);
    return found;
}

std::unique_ptr<HidDevice> HidrawTransport::open(const std::string& path)
{
    return HidrawDevice::Open(path);
}

} // namespace korvo
