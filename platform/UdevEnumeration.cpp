/*
 * Copies the udev property lists of a device and its HID parent into one map that no longer
 * depends on the udev objects.
 */
#include "platform/UdevEnumeration.h"

#include <libudev.h>

namespace korvo {
namespace {

void AddProperties(udev_device* device, UdevProperties& properties)
{
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device))
    {
        const char* value = udev_list_entry_get_value(entry);
        properties[udev_list_entry_get_name(entry)] = value ? value : "";
    }
}

} // namespace

UdevProperties CollectHidrawProperties(udev_device* device)
{
    UdevProperties properties;
    // The parent belongs to `device` and is freed with it.
    if (udev_device* parent = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr))
        AddProperties(parent, properties);
    // Must come second: AddProperties() overwrites existing keys, so the node's own DEVPATH
    // replaces the parent's.
    AddProperties(device, properties);
    return properties;
}

} // namespace korvo
