/*
 * Presents a computer's HID interfaces to the program: enumerate lists a foreign device and, while
 * plugged, the receiver, and open wraps a receiver handle in a device object.
 */
#include "sim/SimHidTransport.h"

#include "platform/KorvoDeviceIds.h"
#include "platform/UdevHidProperties.h"
#include "sim/SimHidDevice.h"
#include "sim/SimReceiver.h"

namespace korvo::sim {
namespace {

constexpr std::uint16_t kOtherVendor = 0x046D;
constexpr std::uint16_t kOtherProduct = 0xC31C;

} // namespace

SimHidTransport::SimHidTransport(std::shared_ptr<SimReceiver> receiver) : receiver_(std::move(receiver)) {}

std::vector<HidInterfaceInfo> SimHidTransport::enumerate()
{
    // The foreign device is always listed, and first, so callers must select by identity rather
    // than take the first entry.
    std::vector<HidInterfaceInfo> found{{kOtherPath, kOtherVendor, kOtherProduct,
                                         MakeHidInterfaceName(kOtherVendor, kOtherProduct, "simhidraw0")}};
    if (receiver_->plugged())
        found.push_back({SimReceiver::kPath, kKorvoVendorId, kKorvoProductId, SimReceiver::InterfaceName()});
    return found;
}

std::unique_ptr<HidDevice> SimHidTransport::open(const std::string& path)
{
    if (path != SimReceiver::kPath)
        return nullptr; // the keyboard is not ours to open
    // The receiver can refuse a handle, so a path found by enumerate may still fail to open.
    const auto handle = receiver_->openHandle();
    if (!handle)
        return nullptr;
    return std::make_unique<SimHidDevice>(receiver_, *handle);
}

} // namespace korvo::sim
