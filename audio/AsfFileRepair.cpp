/*
 * Rebuilds the counts and durations of an unfinished ASF file from what is on disk. RepairAsfFile
 * opens the file and hands the descriptor to Repair, which gets offsets and the fixed packet size
 * from ReadLayout and stops there if the file is already consistent. Otherwise it cuts the file to
 * whole packets, has PlayTimeMs derive the length from the last packets' time stamps, and patches
 * the fields in place. The access is positional (pread and pwrite), so the helpers share no file
 * position.
 */
#include "audio/AsfFileRepair.h"

#include "audio/AsfPacket.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

using Guid = std::array<std::uint8_t, 16>;

constexpr Guid kHeaderObject{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFilePropertiesObject{0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kDataObject{0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Field offsets inside the objects.
constexpr std::size_t kObjectHeaderSize = 24; // GUID + 64-bit size
// These offsets count from the start of the object, its 24-byte header included.
constexpr std::size_t kFileSizeField = 40;
constexpr std::size_t kPacketCountField = 56;
constexpr std::size_t kPlayDurationField = 64;
constexpr std::size_t kSendDurationField = 72;
constexpr std::size_t kPrerollField = 80;
constexpr std::size_t kFlagsField = 88;
constexpr std::size_t kMinPacketSizeField = 92;
constexpr std::size_t kMaxPacketSizeField = 96;
constexpr std::size_t kFilePropertiesSize = 104;
constexpr std::size_t kDataPacketCountField = 40;
constexpr std::size_t kDataObjectHeaderSize = 50;

constexpr std::uint32_t kFlagSeekable = 0x2;
// Bounds the header buffer at 1 MiB, so a damaged size field cannot ask for a huge allocation.
constexpr std::uint64_t kMaxHeaderSize = 1 << 20;
constexpr std::uint64_t kHundredNsPerMs = 10000;

// Little-endian read of up to 8 bytes. A size of 0 gives 0, which is how absent variable-width
// fields are read.
std::uint64_t ReadLe(const std::uint8_t* p, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}

void WriteLe(std::uint8_t* p, std::size_t size, std::uint64_t value)
{
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool IsGuid(const std::uint8_t* p, const Guid& guid)
{
    return std::memcmp(p, guid.data(), guid.size()) == 0;
}

bool ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset)
{
    // A short read, as at the end of the file, counts as a failure just like an error.
    return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Presentation times (ms) of the payloads of one packet whose payloads carry
// the usual 8 bytes of replicated data (object size, presentation time).
std::vector<std::uint32_t> PresentationTimes(const std::uint8_t* packet, std::size_t size)
{
    std::vector<std::uint32_t> times;
    AsfPacketInfo info;
    if (!ParseAsfPacket(packet, size, info))
        return times;
    static constexpr std::size_t kWidth[4] = {0, 1, 2, 4};
    const std::uint8_t flags = info.propertyFlags;
    // Two bits choose each width. Flags 0x5D give replicated 1, offset 4 and object 1 byte, so the
    // fixed part of a payload is 1 + 1 + 4 + 1 = 7 bytes.
    const std::size_t replicatedWidth = kWidth[flags & 3];
    const std::size_t offsetWidth = kWidth[(flags >> 2) & 3];
    const std::size_t objectWidth = kWidth[(flags >> 4) & 3];
    std::size_t pos = info.headerSize;
    std::size_t count = 1;
    std::size_t payloadLengthWidth = 0;
    if (info.multiplePayloads) {
        if (pos >= size)
            return times;
        // The low six bits count the payloads and the top two choose the width of their lengths:
        // 0x82 means two payloads with 2-byte lengths.
        count = packet[pos] & 0x3f;
        payloadLengthWidth = kWidth[(packet[pos] >> 6) & 3];
        ++pos;
    }
    // Padding is clamped to the packet, so an oversized value gives an end of 0 instead of
    // wrapping round.
    const std::size_t end = size - std::min<std::size_t>(info.paddingLength, size);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t fixed = 1 + objectWidth + offsetWidth + replicatedWidth;
        if (pos + fixed > end)
            break;
        pos += 1 + objectWidth + offsetWidth;
        const std::size_t replicated = ReadLe(packet + pos, replicatedWidth);
        pos += replicatedWidth;
        // Fewer than 8 replicated bytes cannot hold an object size and a time. The walk ends there
        // and keeps the times found so far.
        if (replicated < 8 || pos + replicated > end)
            break;
        times.push_back(static_cast<std::uint32_t>(ReadLe(packet + pos + 4, 4)));
        pos += replicated;
        std::size_t length = end - pos; // a single payload fills the packet
        if (info.multiplePayloads) {
            if (pos + payloadLengthWidth > end)
                break;
            length = ReadLe(packet + pos, payloadLengthWidth);
            pos += payloadLengthWidth;
        }
        // A bad length may carry `pos` past the end; the bounds check at the top of the next turn
        // catches that.
        pos += length;
    }
    return times;
}

// The layout of a file as its header gives it.
struct AsfLayout {
    // Offsets are absolute in the file, because the header starts at byte 0.
    std::uint64_t filePropertiesOffset = 0;
    std::uint64_t dataObjectOffset = 0;
    std::uint64_t dataObjectSize = 0;
    std::uint64_t packetCount = 0;
    std::uint32_t packetSize = 0;
    std::uint64_t prerollMs = 0;
    // The first 104 bytes of the object as found. Repair patches a copy and writes it back whole,
    // so fields it does not set keep their values.
    std::vector<std::uint8_t> fileProperties;
};

// Reads 30 bytes to learn the header size, then the whole header, and walks its objects for the
// file properties. Gives none unless those are present and a data object follows the header
// directly.
std::optional<AsfLayout> ReadLayout(int fd)
{
    std::uint8_t top[30];
    if (!ReadAt(fd, top, sizeof top, 0) || !IsGuid(top, kHeaderObject))
        return std::nullopt;
    const std::uint64_t headerSize = ReadLe(top + 16, 8);
    if (headerSize < sizeof top || headerSize > kMaxHeaderSize)
        return std::nullopt;
    std::vector<std::uint8_t> header(headerSize);
    if (!ReadAt(fd, header.data(), header.size(), 0))
        return std::nullopt;
    AsfLayout layout;
    for (std::uint64_t pos = sizeof top; pos + kObjectHeaderSize <= headerSize;) {
        const std::uint64_t objectSize = ReadLe(&header[pos + 16], 8);
        // Each object must cover at least its own header, so `pos` moves forward on every turn and
        // the walk ends.
        if (objectSize < kObjectHeaderSize || pos + objectSize > headerSize)
            return std::nullopt;
        if (IsGuid(&header[pos], kFilePropertiesObject) && objectSize >= kFilePropertiesSize) {
            layout.filePropertiesOffset = pos;
            layout.fileProperties.assign(header.begin() + pos, header.begin() + pos + kFilePropertiesSize);
        }
        pos += objectSize;
    }
    std::uint8_t data[kDataObjectHeaderSize];
    if (layout.fileProperties.empty() || !ReadAt(fd, data, sizeof data, headerSize) ||
        !IsGuid(data, kDataObject))
        return std::nullopt;
    const std::uint8_t* fp = layout.fileProperties.data();
    layout.packetSize = static_cast<std::uint32_t>(ReadLe(fp + kMinPacketSizeField, 4));
    if (layout.packetSize == 0 || layout.packetSize != ReadLe(fp + kMaxPacketSizeField, 4))
        return std::nullopt; // only fixed-size packets can be counted from the file size
    layout.dataObjectOffset = headerSize;
    layout.dataObjectSize = ReadLe(data + 16, 8);
    layout.packetCount = ReadLe(fp + kPacketCountField, 8);
    layout.prerollMs = ReadLe(fp + kPrerollField, 8);
    return layout;
}

// Play time (ms, preroll excluded) of the audio up to the end of packet
// `last`: the last presentation time plus one step between payloads.
std::uint64_t PlayTimeMs(int fd, const AsfLayout& layout, std::uint64_t last)
{
    std::vector<std::uint8_t> packet(layout.packetSize);
    std::vector<std::uint32_t> times;
    // The packet before the last is read too, since a last packet with a single payload would give
    // no step between times.
    const std::uint64_t first = last >= 1 ? last - 1 : 0;
    for (std::uint64_t i = first; i <= last; ++i) {
        const std::uint64_t offset = layout.dataObjectOffset + kDataObjectHeaderSize + i * layout.packetSize;
        if (!ReadAt(fd, packet.data(), packet.size(), offset))
            continue;
        for (std::uint32_t t : PresentationTimes(packet.data(), packet.size()))
            times.push_back(t);
    }
    if (times.empty())
        return 0;
    // With times 3000, 3046, 3092 and a preroll of 3000, the step is 46, the end 3092 + 46 = 3138
    // and the result 138 ms. Equal neighbours, as when one object is split over payloads, leave
    // the step as it was.
    std::uint32_t end = times.back();
    std::uint32_t step = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] > times[i - 1])
            step = times[i] - times[i - 1];
        end = std::max(end, times[i]);
    }
    end += step;
    return end > layout.prerollMs ? end - layout.prerollMs : 0;
}

RepairResult Repair(int fd, std::uint64_t fileSize)
{
    const std::optional<AsfLayout> layout = ReadLayout(fd);
    if (!layout)
        return RepairResult::Unrecognised;
    const std::uint64_t packetsStart = layout->dataObjectOffset + kDataObjectHeaderSize;
    // A finished file has a packet count, a data object larger than its own 50-byte header, and
    // that object ends within the file.
    const bool complete = layout->packetCount > 0 && layout->dataObjectSize > kDataObjectHeaderSize &&
                          layout->dataObjectOffset + layout->dataObjectSize <= fileSize;
    if (complete)
        return RepairResult::Intact;
    if (fileSize < packetsStart + layout->packetSize)
        return RepairResult::Failed; // not one whole packet: nothing to describe
    // With packets starting at 5050, a packet size of 1000 and a file of 8300 bytes, this gives 3
    // packets and a new size of 8050. The check above ensures at least one packet, so `packets -
    // 1` below cannot wrap.
    const std::uint64_t packets = (fileSize - packetsStart) / layout->packetSize;
    const std::uint64_t newSize = packetsStart + packets * layout->packetSize;
    if (newSize != fileSize && ::ftruncate(fd, static_cast<off_t>(newSize)) != 0)
        return RepairResult::Failed;

    const std::uint64_t playMs = PlayTimeMs(fd, *layout, packets - 1);
    std::vector<std::uint8_t> fp = layout->fileProperties;
    WriteLe(&fp[kFileSizeField], 8, newSize);
    WriteLe(&fp[kPacketCountField], 8, packets);
    // Play duration includes the preroll and send duration does not: 138 ms with a preroll of 3000
    // is stored as 31380000 and 1380000.
    WriteLe(&fp[kPlayDurationField], 8, (playMs + layout->prerollMs) * kHundredNsPerMs);
    WriteLe(&fp[kSendDurationField], 8, playMs * kHundredNsPerMs);
    // Sets the whole field, so other bits are cleared, among them the one that marks a broadcast
    // whose sizes are not valid.
    WriteLe(&fp[kFlagsField], 4, kFlagSeekable);
    std::uint8_t data[kDataObjectHeaderSize - 16];
    WriteLe(data, 8, kDataObjectHeaderSize + packets * layout->packetSize);
    // The data object's size sits right after its 16-byte GUID. It is not written if the file
    // properties could not be.
    const bool wrote = ::pwrite(fd, fp.data(), fp.size(), static_cast<off_t>(layout->filePropertiesOffset)) ==
                           static_cast<ssize_t>(fp.size()) &&
                       ::pwrite(fd, data, 8, static_cast<off_t>(layout->dataObjectOffset + 16)) == 8;
    WriteLe(data, 8, packets);
    const bool counted =
        ::pwrite(fd, data, 8, static_cast<off_t>(layout->dataObjectOffset + kDataPacketCountField)) == 8;
    return wrote && counted ? RepairResult::Repaired : RepairResult::Failed;
}

} // namespace

RepairResult RepairAsfFile(const std::string& fileName)
{
    // Opened for writing before the layout is known, so a file without write permission gives
    // Failed even if it is intact.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return RepairResult::Failed;
    struct stat st {};
    RepairResult result = RepairResult::Unrecognised;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        result = Repair(fd, static_cast<std::uint64_t>(st.st_size));
    // Repaired is reported only after the new header has been synced to disk; a failed sync turns
    // it into Failed.
    if (result == RepairResult::Repaired && ::fsync(fd) != 0)
        result = RepairResult::Failed;
    ::close(fd);
    return result;
}

} // namespace korvo
