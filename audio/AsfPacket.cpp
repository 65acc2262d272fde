/*
 * Parses the start of ASF data packets and corrects a stored length that leaves out the padding.
 * InstallAsfPacketFix hangs FixBuffer on the muxer's source pad, where it runs on each buffer in
 * the streaming thread. FixBuffer parses a read-only mapping first, and just for a packet that
 * needs it obtains a writable buffer and calls FixPaddedPacketLength, which parses again and
 * writes the length. Buffers it cannot map or parse pass on unchanged.
 */
#include "audio/AsfPacket.h"

#include "audio/GstPtr.h"

#include <gst/gst.h>

namespace korvo {
namespace {

// Sizes of the variable-length fields by their two-bit type.
constexpr std::size_t kFieldSizes[4] = {0, 1, 2, 4};

std::uint32_t ReadLe(const std::uint8_t* p, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return value;
}

void WriteLe(std::uint8_t* p, std::size_t size, std::uint32_t value)
{
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads one variable-length field at `pos` and moves past it.
bool ReadField(const std::uint8_t* packet, std::size_t size, std::size_t& pos, unsigned type,
               std::uint32_t& value)
{
    // Type 0 has no bytes: the value becomes 0 and `pos` stays where it is.
    const std::size_t width = kFieldSizes[type & 3];
    if (pos + width > size)
        return false;
    value = ReadLe(packet + pos, width);
    pos += width;
    return true;
}

GstPadProbeReturn FixBuffer(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // Buffers flagged as header carry the file header, not a data packet, so they are left alone.
    if (!buffer || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_HEADER))
        return GST_PAD_PROBE_OK;
    // Only packets that need it are copied: a read-only look first.
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    AsfPacketInfo packet;
    const bool needsFix = ParseAsfPacket(map.data, map.size, packet) && packet.lengthFieldSize >= 2 &&
                          packet.packetLength < map.size &&
                          std::size_t{packet.packetLength} + packet.paddingLength == map.size;
    gst_buffer_unmap(buffer, &map);
    if (!needsFix)
        return GST_PAD_PROBE_OK;
    // This takes over the old reference and may return a copy. The probe info must therefore get
    // the result below, even if the second mapping fails.
    buffer = gst_buffer_make_writable(buffer);
    if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
        FixPaddedPacketLength(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

} // namespace

bool ParseAsfPacket(const std::uint8_t* packet, std::size_t size, AsfPacketInfo& info)
{
    std::size_t pos = 0;
    if (size < 1)
        return false;
    if (packet[0] & 0x80) {
        // Error correction data: its length in the low nibble, no length type.
        if (packet[0] & 0x60)
            return false;
        // A first byte of 0x82 means two bytes of error correction data, so parsing goes on at
        // byte 3.
        pos = 1 + (packet[0] & 0x0f);
    }
    if (pos + 2 > size)
        return false;
    const std::uint8_t lengthTypes = packet[pos];
    if (lengthTypes & 0x80)
        return false; // a second error correction flag: not a packet start
    info.propertyFlags = packet[pos + 1];
    info.multiplePayloads = lengthTypes & 0x01;
    pos += 2;
    info.lengthFieldOffset = pos;
    info.lengthFieldSize = kFieldSizes[(lengthTypes >> 5) & 3];
    std::uint32_t sequence = 0;
    // The fields lie in this order, and ReadField uses just the low two bits of each shifted type.
    // For 0x5D the length takes 2 bytes, the sequence 2 and the padding 4. The last check leaves
    // room for the send time (4 bytes) and duration (2).
    if (!ReadField(packet, size, pos, lengthTypes >> 5, info.packetLength) ||
        !ReadField(packet, size, pos, lengthTypes >> 1, sequence) ||
        !ReadField(packet, size, pos, lengthTypes >> 3, info.paddingLength) || pos + 6 > size)
        return false;
    info.sendTimeMs = ReadLe(packet + pos, 4);
    info.durationMs = static_cast<std::uint16_t>(ReadLe(packet + pos + 4, 2));
    info.headerSize = pos + 6;
    return true;
}

bool FixPaddedPacketLength(std::uint8_t* packet, std::size_t size)
{
    AsfPacketInfo info;
    // A length of 700 with padding of 300 in a 1000-byte packet qualifies, and 1000 is stored. A
    // second call then changes nothing, because the length is no longer below the size.
    if (!ParseAsfPacket(packet, size, info) || info.lengthFieldSize < 2 || info.packetLength >= size ||
        std::size_t{info.packetLength} + info.paddingLength != size)
        return false;
    // A 2-byte field cannot hold more than 65535.
    if (info.lengthFieldSize == 2 && size > 0xffff)
        return false;
    WriteLe(packet + info.lengthFieldOffset, info.lengthFieldSize, static_cast<std::uint32_t>(size));
    return true;
}

void InstallAsfPacketFix(GstElement* asfmux)
{
    if (const GstPtr<GstPad> pad = Adopt(gst_element_get_static_pad(asfmux, "src")))
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, FixBuffer, nullptr, nullptr);
}

} // namespace korvo
