/*
 * Derives a node's path, IDs and interface name from udev properties by parsing text alone,
 * without touching the device. ParseHidInterface() tries HID_ID first and falls back to DEVPATH;
 * both go through ParseBusVendorProduct(). Malformed text yields no value rather than a partial
 * one.
 */
#include "platform/UdevHidProperties.h"

#include <cstdio>
#include <vector>

namespace korvo {
namespace {

// Parses exactly `text` as hexadecimal into a value of at most 32 bits.
std::optional<std::uint32_t> ParseHex(const std::string& text)
{
    // Eight hexadecimal digits fill 32 bits exactly, so the loop below cannot overflow.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Keeps empty fields: "a::b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // Without a further separator `end` is npos, and substr() cuts the huge count down to the
        // rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

struct Ids {
    std::uint16_t vendor;
    std::uint16_t product;
};

// "bus:vendor:product", each field hexadecimal and at most 16 bits wide
// once leading zeros are counted out.
std::optional<Ids> ParseBusVendorProduct(const std::string& text)
{
    const auto parts = Split(text, ':');
    // The bus only has to be hexadecimal; its value is not used.
    if (parts.size() != 3 || !ParseHex(parts[0]))
        return std::nullopt;
    const auto vendor = ParseHex(parts[1]);
    const auto product = ParseHex(parts[2]);
    // "00001209" passes as 0x1209, while "00011209" is 0x11209 and is refused.
    if (!vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF)
        return std::nullopt;
    return Ids{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

// The last folder of DEVPATH named like a HID device: "0003:1209:4B52.0007".
std::optional<Ids> IdsFromDevPath(const std::string& devPath)
{
    std::optional<Ids> found;
    // Later matches replace earlier ones, and that matters: a PCI folder such as "0000:00:14.0"
    // has the same shape and would give vendor 0 and product 0x14. The HID folder lies deeper in
    // the path, so it wins.
    for (const auto& folder : Split(devPath, '/')) {
        const auto dot = folder.find('.');
        if (dot == std::string::npos || !ParseHex(folder.substr(dot + 1)))
            continue;
        if (auto ids = ParseBusVendorProduct(folder.substr(0, dot)))
            found = ids;
    }
    return found;
}

std::string Property(const UdevProperties& properties, const char* key)
{
    const auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

} // namespace

std::string MakeHidInterfaceName(std::uint16_t vendorId, std::uint16_t productId, const std::string& node)
{
    char ids[32];
    // Lower-case %04x is needed for a match with "Vid_1209&Pid_4b52"; %04X would give "4B52".
    std::snprintf(ids, sizeof ids, "Vid_%04x&Pid_%04x", vendorId, productId);
    return "HID#" + std::string(ids) + "#" + node;
}

std::optional<HidInterfaceInfo> ParseHidInterface(const UdevProperties& properties)
{
    std::string path = Property(properties, "DEVNAME");
    if (path.empty())
        return std::nullopt;
    // Kernel events name the node relative to /dev; the udev database in full.
    if (path.front() != '/')
        path = "/dev/" + path;

    auto ids = ParseBusVendorProduct(Property(properties, "HID_ID"));
    if (!ids)
        ids = IdsFromDevPath(Property(properties, "DEVPATH"));
    if (!ids)
        return std::nullopt;

    // The path holds a slash by now, so "/dev/hidraw3" gives "hidraw3".
    const std::string node = path.substr(path.rfind('/') + 1);
    return HidInterfaceInfo{path, ids->vendor, ids->product,
                            MakeHidInterfaceName(ids->vendor, ids->product, node)};
}

} // namespace korvo
