// The mend of asfmux's last packet, on packets laid out byte by byte.
#include "audio/AsfPacket.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvo {
namespace {

constexpr std::size_t kPacketSize = 4800;

// A packet as asfmux writes it: no error correction, multiple payloads,
// 16-bit packet and padding lengths, then send time and duration.
std::vector<std::uint8_t> Packet(std::uint16_t storedLength, std::uint16_t padding)
{
    std::vector<std::uint8_t> p(kPacketSize, 0);
    p[0] = 0x51;
    p[1] = 0x5d;
    p[2] = storedLength & 0xff;
    p[3] = storedLength >> 8;
    p[4] = padding & 0xff;
    p[5] = padding >> 8;
    p[6] = 0x2c; // send time 1068 ms
    p[7] = 0x04;
    return p;
}

TEST(AsfPacketTest, ALastPacketWhoseLengthLeavesOutItsPaddingGetsItsWholeSize)
{
    auto p = Packet(293, kPacketSize - 293);
    AsfPacketInfo info;
    ASSERT_TRUE(ParseAsfPacket(p.data(), p.size(), info));
    EXPECT_EQ(293u, info.packetLength);
    EXPECT_EQ(kPacketSize - 293, info.paddingLength);
    EXPECT_EQ(1068u, info.sendTimeMs);
    EXPECT_TRUE(info.multiplePayloads);
    EXPECT_EQ(12u, info.headerSize);

    EXPECT_TRUE(FixPaddedPacketLength(p.data(), p.size()));
    ASSERT_TRUE(ParseAsfPacket(p.data(), p.size(), info));
    EXPECT_EQ(kPacketSize, info.packetLength);
    EXPECT_EQ(kPacketSize - 293, info.paddingLength); // the padding itself stays
    EXPECT_FALSE(FixPaddedPacketLength(p.data(), p.size()));
}

TEST(AsfPacketTest, OtherPacketsAndOtherBytesAreLeftAlone)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a full packet", Packet(kPacketSize, 0)},
        {"lengths that do not add up", Packet(293, 100)},
        {"an ASF header object", {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA}},
        {"too short", {0x51, 0x5d, 0x25}},
        {"empty", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = c.bytes;
        EXPECT_FALSE(FixPaddedPacketLength(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(before, c.bytes);
    }
}

} // namespace
} // namespace korvo
