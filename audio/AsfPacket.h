#pragma once

#include <cstddef>
#include <cstdint>
#include <gst/gst.h>

namespace korvo {

// The fixed fields at the start of an ASF data packet (its "payload parsing
// information"), as far as the packet's length and timing go.
struct AsfPacketInfo {
    std::size_t lengthFieldOffset = 0; // where the packet length is stored (0: not stored)
    std::size_t lengthFieldSize = 0;   // 0, 1, 2 or 4 bytes
    std::uint32_t packetLength = 0;    // as stored; 0 when not stored
    std::uint32_t paddingLength = 0;
    std::uint32_t sendTimeMs = 0;
    std::uint16_t durationMs = 0;
    std::size_t headerSize = 0; // bytes up to the first payload
    bool multiplePayloads = false;
    std::uint8_t propertyFlags = 0;
};

// Reads the packet's parsing information; false when `size` bytes cannot
// hold it or the error correction data is not the form ASF defines.
bool ParseAsfPacket(const std::uint8_t* packet, std::size_t size, AsfPacketInfo& info);

// asfmux ends a stream with a packet whose stored length leaves out its
// padding (length + padding = the fixed packet size). Readers that take the
// stored length as the whole packet (ffmpeg) reject such a packet ("invalid
// padsize"). This stores the whole size instead when the field can hold it;
// returns whether it changed the packet.
bool FixPaddedPacketLength(std::uint8_t* packet, std::size_t size);

// Puts FixPaddedPacketLength on every data packet `asfmux` sends downstream
// (files and the network stream alike).
void InstallAsfPacketFix(GstElement* asfmux);

} // namespace korvo
