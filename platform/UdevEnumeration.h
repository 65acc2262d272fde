#pragma once

#include "platform/UdevHidProperties.h"

struct udev_device;

namespace korvo {

// The properties of a hidraw udev device merged with its parent HID
// device's, the hidraw device's own winning (both have DEVPATH).
UdevProperties CollectHidrawProperties(udev_device* device);

} // namespace korvo
