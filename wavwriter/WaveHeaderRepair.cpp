#include "wavwriter/WaveHeaderRepair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

constexpr off_t kRiffSizeOffset = 4;
constexpr off_t kFirstChunk = 12;
constexpr off_t kBlockAlignInFormat = 12;
constexpr std::uint32_t kDs64BodySize = 28;
// The chunks in front of the samples stay within this many bytes: a file
// whose data chunk is not found there is not one of ours.
constexpr std::uint64_t kHeaderArea = 1 << 20;

std::uint32_t ReadLe32(const unsigned char* p)
{
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit
    // an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t ReadLe64(const unsigned char* p)
{
    return ReadLe32(p) | (std::uint64_t{ReadLe32(p + 4)} << 32);
}

bool WriteAt(int fd, const void* bytes, std::size_t size, off_t offset)
{
    return ::pwrite(fd, bytes, size, offset) == static_cast<ssize_t>(size);
}

bool WriteLe32(int fd, off_t offset, std::uint32_t v)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    return WriteAt(fd, bytes, 4, offset);
}

bool WriteLe64(int fd, off_t offset, std::uint64_t v)
{
    return WriteLe32(fd, offset, static_cast<std::uint32_t>(v)) &&
           WriteLe32(fd, offset + 4, static_cast<std::uint32_t>(v >> 32));
}

bool ReadAt(int fd, void* out, std::size_t size, off_t offset)
{
    // A short read counts as failure, so a file that ends inside its header is rejected.
    return ::pread(fd, out, size, offset) == static_cast<ssize_t>(size);
}

// The header's shape as found in the file: the chunks up to "data".
struct FoundHeader {
    bool rf64 = false;            // "RF64" with a "ds64" chunk first
    bool roomForDs64 = false;     // a 28-byte "JUNK" chunk first, reserved for the RF64 sizes
    std::uint64_t riffSize = 0;   // as the header states it (64-bit for RF64)
    std::uint64_t dataLength = 0; // likewise
    std::uint64_t sampleCount = 0;
    unsigned blockAlign = 0;
    off_t dataChunk = 0; // where the "data" chunk's id is
};

bool ReadHeader(int fd, std::uint64_t fileSize, FoundHeader& h)
{
    unsigned char head[12];
    if (!ReadAt(fd, head, sizeof head, 0) || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    h.rf64 = std::memcmp(head, "RF64", 4) == 0;
    if (!h.rf64 && std::memcmp(head, "RIFF", 4) != 0)
        return false;
    h.riffSize = ReadLe32(head + kRiffSizeOffset);
    for (std::uint64_t at = kFirstChunk; at + 8 <= std::min(fileSize, kHeaderArea);) {
        unsigned char chunk[8];
        if (!ReadAt(fd, chunk, sizeof chunk, static_cast<off_t>(at)))
            return false;
        const std::uint32_t size = ReadLe32(chunk + 4);
        if (at == kFirstChunk && std::memcmp(chunk, "ds64", 4) == 0 && size >= kDs64BodySize) {
            unsigned char sizes[24];
            if (!ReadAt(fd, sizes, sizeof sizes, static_cast<off_t>(at + 8)))
                return false;
            h.riffSize = ReadLe64(sizes);
            h.dataLength = ReadLe64(sizes + 8);
            h.sampleCount = ReadLe64(sizes + 16);
            h.roomForDs64 = true;
        } else if (at == kFirstChunk && std::memcmp(chunk, "JUNK", 4) == 0 && size == kDs64BodySize) {
            h.roomForDs64 = true;
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char format[16];
            if (!ReadAt(fd, format, sizeof format, static_cast<off_t>(at + 8)))
                return false;
            h.blockAlign = format[kBlockAlignInFormat] | (format[kBlockAlignInFormat + 1] << 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (h.blockAlign == 0 || (h.rf64 && !h.roomForDs64))
                return false; // no format before the samples, or RF64 without its sizes
            if (!h.rf64)
                h.dataLength = size;
            h.dataChunk = static_cast<off_t>(at);
            return true;
        }
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return false;
}

// The sizes of an RF64 file in its ds64 chunk, the 32-bit fields marked as
// standing for them.
bool WriteRf64Sizes(int fd, const FoundHeader& h, std::uint64_t riffSize, std::uint64_t dataLength)
{
    bool wrote = true;
    if (!h.rf64) {
        wrote = WriteAt(fd, "RF64", 4, 0) && WriteAt(fd, "ds64", 4, kFirstChunk);
        wrote = WriteLe32(fd, kFirstChunk + 4, kDs64BodySize) && wrote;
        wrote = WriteLe32(fd, kFirstChunk + 8 + 24, 0) && wrote; // no table
    }
    wrote = WriteLe32(fd, kRiffSizeOffset, UINT32_MAX) && wrote;
    wrote = WriteLe64(fd, kFirstChunk + 8, riffSize) && wrote;
    wrote = WriteLe64(fd, kFirstChunk + 16, dataLength) && wrote;
    wrote = WriteLe64(fd, kFirstChunk + 24, dataLength / h.blockAlign) && wrote;
    return WriteLe32(fd, h.dataChunk + 4, UINT32_MAX) && wrote;
}

} // namespace

bool RepairWavHeader(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    FoundHeader h;
    bool wrote = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadHeader(fd, st.st_size, h)) {
        const std::uint64_t dataStart = static_cast<std::uint64_t>(h.dataChunk) + 8;
        std::uint64_t present = static_cast<std::uint64_t>(st.st_size) - dataStart;
        present -= present % h.blockAlign;
        const bool large = h.rf64 || h.roomForDs64;
        // Without room for RF64 sizes the file describes what 32 bits can.
        if (!large) {
            const std::uint64_t most = UINT32_MAX - dataStart;
            present = std::min(present, most - most % h.blockAlign);
        }
        const std::uint64_t riffSize = dataStart + present - 8;
        if (h.rf64 || riffSize > UINT32_MAX) {
            if (!h.rf64 || h.dataLength != present || h.riffSize != riffSize ||
                h.sampleCount != present / h.blockAlign)
                wrote = WriteRf64Sizes(fd, h, riffSize, present);
        } else if (h.dataLength != present || h.riffSize != riffSize) {
            wrote = WriteLe32(fd, kRiffSizeOffset, static_cast<std::uint32_t>(riffSize));
            wrote = WriteLe32(fd, h.dataChunk + 4, static_cast<std::uint32_t>(present)) && wrote;
        }
    }
    ::close(fd);
    return wrote;
}

} // namespace korvo
