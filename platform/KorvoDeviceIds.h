#pragma once

#include <cstdint>

namespace korvo {

// How the Korvo receiver's HID interface is recognised: by vendor and product
// ID, and by the hardware-ID text that every interface name of it contains.
inline constexpr std::uint16_t kKorvoVendorId = 0x1209;
inline constexpr std::uint16_t kKorvoProductId = 0x4B52;
inline constexpr const char* kKorvoHardwareId = "Vid_1209&Pid_4b52";

} // namespace korvo
