/*
 * Walks the pages of an Ogg file from its first byte, trusting a page only when its CRC matches.
 * ScanPages stops at the first page that fails and remembers the last one that ended a packet.
 * RepairOggFile cuts the file there and sets that page's end-of-stream flag, which calls for a new
 * CRC. OggOpusSeconds reads the length from the same page's granule position.
 */
#include "audio/OggFile.h"

#include "audio/MappedFile.h"

#include <array>
#include <cstring>

namespace korvo {
namespace {

constexpr std::size_t kPageHeaderSize = 27;
constexpr std::uint8_t kEndOfStream = 0x04;
constexpr std::size_t kCrcField = 22;
constexpr std::size_t kGranuleField = 6;

// Ogg's CRC runs from the top bit down, starts at zero and has no final inversion. Reading its own
// field as zero lets one function both check a stored page and sign a changed one.
std::uint32_t OggCrc(const std::uint8_t* p, std::size_t n, std::size_t crcAt)
{
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t crc = i << 24;
            for (int b = 0; b < 8; ++b)
                crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            table[i] = crc;
        }
        return table;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = i >= crcAt && i < crcAt + 4 ? 0 : p[i]; // the field counts as zero
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t Le64(const std::uint8_t* p)
{
    return Le32(p) | (std::uint64_t{Le32(p + 4)} << 32);
}

// One whole page at `at`: its length, 0 when torn or damaged.
std::size_t PageLength(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    if (at + kPageHeaderSize > size || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0)
        return 0;
    // Byte 26 counts the lacing values that follow the header, and their sum is the body's length:
    // values 255 and 10 make a page of 27 + 2 + 265 = 294 bytes.
    const std::size_t segments = data[at + 26];
    if (at + kPageHeaderSize + segments > size)
        return 0;
    std::size_t length = kPageHeaderSize + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += data[at + kPageHeaderSize + i];
    // The length must be checked first, since the CRC reads the whole page.
    if (at + length > size || OggCrc(data + at, length, kCrcField) != Le32(data + at + kCrcField))
        return 0;
    return length;
}

// Whether the page's last packet ends on it (its last lacing value is
// below 255) and it has a granule position.
bool EndsAPacket(const std::uint8_t* page)
{
    const std::size_t segments = page[26];
    // A lacing value of 255 means the packet goes on, so one of 510 bytes is laced 255, 255, 0. A
    // granule position of all ones marks a page on which no packet ends.
    return segments > 0 && page[kPageHeaderSize + segments - 1] < 255 && Le64(page + kGranuleField) != ~0ull;
}

struct OggScan {
    std::size_t end = 0;      // after the last whole page that ends a packet
    std::size_t lastPage = 0; // where that page starts
    bool found = false;
};

OggScan ScanPages(const std::uint8_t* data, std::size_t size)
{
    OggScan scan;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = PageLength(data, size, at);
        // A length of 0 would also keep the loop from advancing.
        if (length == 0)
            break;
        // Pages that end no packet are passed over without moving end, so a repair cuts those at
        // the tail.
        if (EndsAPacket(data + at)) {
            scan.found = true;
            scan.lastPage = at;
            scan.end = at + length;
        }
        at += length;
    }
    return scan;
}

} // namespace

RepairResult RepairOggFile(const std::string& fileName)
{
    MappedFile file(fileName, true);
    if (!file.IsOpen())
        return RepairResult::Failed;
    const std::uint8_t* data = file.Data();
    if (!data || file.Size() < kPageHeaderSize || std::memcmp(data, "OggS", 4) != 0)
        return RepairResult::Unrecognised;
    const OggScan scan = ScanPages(data, file.Size());
    if (!scan.found)
        return RepairResult::Unrecognised;
    const bool ended = (data[scan.lastPage + 5] & kEndOfStream) != 0;
    if (scan.end == file.Size() && ended)
        return RepairResult::Intact;
    bool ok = scan.end == file.Size() || file.Truncate(scan.end);
    if (!ended) {
        const std::size_t length = scan.end - scan.lastPage;
        // Worked on in a copy because the mapping is read-only and the CRC must cover the new
        // flag. The page lies before the cut, so it is still readable.
        std::string page(reinterpret_cast<const char*>(data + scan.lastPage), length);
        page[5] = static_cast<char>(page[5] | kEndOfStream);
        const std::uint32_t crc =
            OggCrc(reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), kCrcField);
        for (int i = 0; i < 4; ++i)
            page[kCrcField + i] = static_cast<char>(crc >> (8 * i));
        // Only the flag byte and the four CRC bytes differ from what is on disk.
        ok = file.Write(scan.lastPage + 5, page.data() + 5, 1) &&
             file.Write(scan.lastPage + kCrcField, page.data() + kCrcField, 4) && ok;
    }
    return ok ? RepairResult::Repaired : RepairResult::Failed;
}

std::optional<double> OggOpusSeconds(const std::uint8_t* data, std::size_t size)
{
    // OpusHead is the first page's packet: "OpusHead", version, channels, pre-skip.
    const std::size_t first = data ? PageLength(data, size, 0) : 0;
    if (first == 0)
        return std::nullopt;
    const std::size_t packet = kPageHeaderSize + data[26];
    // The 12 bytes reach to the end of the pre-skip field, which is little-endian.
    if (packet + 12 > first || std::memcmp(data + packet, "OpusHead", 8) != 0)
        return std::nullopt;
    const unsigned preSkip = data[packet + 10] | (data[packet + 11] << 8);
    const OggScan scan = ScanPages(data, size);
    if (!scan.found)
        return std::nullopt;
    const std::uint64_t granule = Le64(data + scan.lastPage + kGranuleField);
    // Opus granule positions count 48 kHz samples: 480312 less a pre-skip of 312 is 10 seconds.
    // The comparison keeps the unsigned subtraction from wrapping.
    return granule > preSkip ? static_cast<double>(granule - preSkip) / 48000.0 : 0.0;
}

} // namespace korvo
