/*
 * Corrects the two length fields of a WAV file from its actual size, for example when only the
 * provisional header with zero lengths was written. ReadHeader accepts just the layout with the
 * data chunk directly behind the format block; RepairWavHeader then recomputes both lengths and
 * overwrites them in place, leaving all other bytes alone.
 */
#include "wavwriter/WaveHeaderRepair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {
namespace {

// Offsets in the header the writer builds: "RIFF" size "WAVE" "fmt " F
// format[F] "data" length.
constexpr off_t kRiffSizeOffset = 4;
constexpr off_t kFormatSizeOffset = 16;
constexpr off_t kFormatOffset = 20;
constexpr off_t kBlockAlignInFormat = 12;
constexpr std::uint32_t kMaxFormatSize = 4096;

std::uint32_t ReadLe32(const unsigned char* p)
{
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit
    // an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool WriteLe32(int fd, off_t offset, std::uint32_t v)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    return ::pwrite(fd, bytes, 4, offset) == 4;
}

bool ReadAt(int fd, void* out, std::size_t size, off_t offset)
{
    // A short read counts as failure, so a file that ends inside its header is rejected.
    return ::pread(fd, out, size, offset) == static_cast<ssize_t>(size);
}

// The header's shape as found in the file.
struct FoundHeader {
    std::uint32_t formatSize = 0;
    std::uint64_t headerLength = 0;
    unsigned blockAlign = 1;
    std::uint32_t riffSize = 0;
    std::uint32_t dataLength = 0;
};

bool ReadHeader(int fd, std::uint64_t fileSize, FoundHeader& h)
{
    unsigned char head[20];
    if (!ReadAt(fd, head, sizeof head, 0) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVEfmt ", 8) != 0)
        return false;
    h.riffSize = ReadLe32(head + kRiffSizeOffset);
    h.formatSize = ReadLe32(head + kFormatSizeOffset);
    // At least 16 bytes are needed, since the block align is read from bytes 12 and 13 of the
    // format.
    if (h.formatSize < 16 || h.formatSize > kMaxFormatSize)
        return false;
    h.headerLength = 28ull + h.formatSize;
    unsigned char format[16];
    unsigned char dataHead[8];
    if (!ReadAt(fd, format, sizeof format, kFormatOffset) ||
        !ReadAt(fd, dataHead, sizeof dataHead, kFormatOffset + h.formatSize) ||
        std::memcmp(dataHead, "data", 4) != 0 || fileSize < h.headerLength)
        return false;
    // A stored zero becomes 1, because the caller divides by this value.
    h.blockAlign = std::max(1, format[kBlockAlignInFormat] | (format[kBlockAlignInFormat + 1] << 8));
    h.dataLength = ReadLe32(dataHead + 4);
    return true;
}

} // namespace

// Returns true only if both fields were rewritten; a header that is already right gives false,
// just like a failure.
bool RepairWavHeader(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    FoundHeader h;
    bool wrote = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadHeader(fd, st.st_size, h)) {
        std::uint64_t present = static_cast<std::uint64_t>(st.st_size) - h.headerLength;
        // Drops an incomplete last frame from the count: 1049 bytes with a 46-byte header and
        // 4-byte frames leave 1003, cut to 1000, and a RIFF size of 1038. The upper bound keeps
        // that size within 32 bits.
        present = std::min<std::uint64_t>(present - present % h.blockAlign, UINT32_MAX - h.headerLength);
        const auto dataLength = static_cast<std::uint32_t>(present);
        const auto riffSize = static_cast<std::uint32_t>(h.headerLength + dataLength - 8);
        if (h.dataLength != dataLength || h.riffSize != riffSize) {
            wrote = WriteLe32(fd, kRiffSizeOffset, riffSize);
            // The call stands before the && so that the second field is written even if the first
            // write failed.
            wrote = WriteLe32(fd, kFormatOffset + h.formatSize + 4, dataLength) && wrote;
        }
    }
    ::close(fd);
    return wrote;
}

} // namespace korvo
