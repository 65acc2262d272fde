/*
 * Forwards each HID operation to the shared receiver together with the handle number that
 * identifies this opening.
 */
#include "sim/SimHidDevice.h"

#include "sim/SimReceiver.h"

namespace korvo::sim {

SimHidDevice::SimHidDevice(std::shared_ptr<SimReceiver> receiver, int handle)
    : receiver_(std::move(receiver)), handle_(handle)
{
}

SimHidDevice::~SimHidDevice()
{
    // Ties the handle to this object's lifetime; the shared pointer keeps the receiver alive until
    // the handle is closed.
    receiver_->closeHandle(handle_);
}

HidWriteResult SimHidDevice::write(const std::uint8_t* report, std::size_t length, int /*timeoutMs*/)
{
    return receiver_->write(handle_, report, length);
}

HidReadResult SimHidDevice::read(std::vector<std::uint8_t>& report)
{
    return receiver_->read(handle_, report);
}

void SimHidDevice::cancelRead()
{
    receiver_->cancelRead(handle_);
}

} // namespace korvo::sim
