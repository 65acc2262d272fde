/*
 * Finds how much of a FLAC stream is intact by following its frames, and uses that to mend a file
 * that ends badly or states a wrong sample total. ScanFlac checks the marker and STREAMINFO, steps
 * over the metadata, then chains from frame to frame using the CRC helpers. RepairFlacFile acts on
 * that scan, while FlacSeconds believes the header and reads no frames. The functions share
 * nothing but a constant CRC table.
 */
#include "audio/FlacFile.h"

#include "audio/MappedFile.h"

#include <array>
#include <cstring>

namespace korvo {
namespace {

// Eight bytes come before this body: the four of "fLaC" and a four-byte block header. That is why
// the size checks ask for 8 + 34 = 42 bytes.
constexpr std::size_t kStreamInfoSize = 34;

std::uint8_t Crc8(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

std::uint16_t Crc16(const std::uint8_t* p, std::size_t n)
{
    // Each entry is the CRC of one byte value, so the main loop handles a byte per step instead of
    // a bit. The table is built on the first call and shared afterwards.
    static const auto kTable = [] {
        std::array<std::uint16_t, 256> table{};
        for (unsigned i = 0; i < 256; ++i) {
            std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
            table[i] = crc;
        }
        return table;
    }();
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

// A frame header at `p` (at most `n` bytes): its block size in samples,
// 0 when there is none (no sync code, a reserved value, a wrong CRC-8).
std::uint32_t FrameHeaderBlockSize(const std::uint8_t* p, std::size_t n)
{
    // 0xFF followed by 0xF8 or 0xF9 is the sync code; the low bit of the second byte tells fixed
    // from variable block size. Six bytes must be there because bytes 0 to 4 are read before the
    // next bounds check.
    if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8)
        return 0;
    const unsigned sizeCode = p[2] >> 4;
    const unsigned rateCode = p[2] & 0x0F;
    if (sizeCode == 0 || rateCode == 0x0F || (p[3] >> 4) > 10 || ((p[3] >> 1) & 7) == 3 ||
        ((p[3] >> 1) & 7) == 7 || (p[3] & 1))
        return 0;
    // The frame or sample number, UTF-8 coded in 1 to 7 bytes.
    std::size_t at = 4;
    unsigned extra = 0;
    if ((p[at] & 0x80) == 0)
        extra = 0;
    else if ((p[at] & 0xE0) == 0xC0)
        extra = 1;
    else if ((p[at] & 0xF0) == 0xE0)
        extra = 2;
    else if ((p[at] & 0xF8) == 0xF0)
        extra = 3;
    else if ((p[at] & 0xFC) == 0xF8)
        extra = 4;
    else if ((p[at] & 0xFE) == 0xFC)
        extra = 5;
    else if (p[at] == 0xFE)
        extra = 6;
    else
        return 0;
    at += 1 + extra;
    std::uint32_t blockSize = 0;
    // Code 5 gives 576 << 3 = 4608 samples and code 12 gives 256 << 4 = 4096. Codes 6 and 7 store
    // the size minus one after the coded number, hence the + 1u below.
    if (sizeCode == 1)
        blockSize = 192;
    else if (sizeCode <= 5)
        blockSize = 576u << (sizeCode - 2);
    else if (sizeCode >= 8)
        blockSize = 256u << (sizeCode - 8);
    if (sizeCode == 6) {
        if (at + 1 > n)
            return 0;
        blockSize = p[at] + 1u;
        at += 1;
    } else if (sizeCode == 7) {
        if (at + 2 > n)
            return 0;
        blockSize = ((p[at] << 8) | p[at + 1]) + 1u;
        at += 2;
    }
    if (rateCode == 12)
        at += 1;
    else if (rateCode == 13 || rateCode == 14)
        at += 2;
    // By now `at` has passed each optional field and stands on the CRC-8 byte, which covers
    // everything before it. The bounds test must come first, as the earlier steps moved `at`
    // without reading.
    if (at + 1 > n || Crc8(p, at) != p[at])
        return 0;
    return blockSize;
}

// The next frame header after `from` (search starts at from), or `end`.
std::size_t NextFrame(const std::uint8_t* data, std::size_t from, std::size_t end)
{
    // The search length stops one byte short of `end`, since a lone 0xFF there could not be a sync
    // code. After a false hit, the loop's increment resumes one byte further on.
    for (std::size_t at = from; at + 1 < end; ++at) {
        const void* ff = std::memchr(data + at, 0xFF, end - at - 1);
        if (!ff)
            return end;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data);
        if (FrameHeaderBlockSize(data + at, end - at))
            return at;
    }
    return end;
}

bool FrameIsWhole(const std::uint8_t* frame, std::size_t length)
{
    // The frame's last two bytes hold the CRC-16 of all bytes before them, high byte first. The
    // length test also keeps `length - 2` from wrapping below zero.
    return length >= 8 && Crc16(frame, length - 2) == ((frame[length - 2] << 8) | frame[length - 1]);
}

} // namespace

std::optional<FlacScan> ScanFlac(const std::uint8_t* data, std::size_t size)
{
    // The low seven bits of byte 4 are the block type, 0 for STREAMINFO; the top bit only marks
    // the last block and is masked off.
    if (!data || size < 8 + kStreamInfoSize || std::memcmp(data, "fLaC", 4) != 0 || (data[4] & 0x7F) != 0)
        return std::nullopt;
    FlacScan scan;
    scan.streamInfoOffset = 8;
    const std::uint8_t* info = data + 8;
    // The rate is 20 bits across three bytes: 0A C4 4x gives 40960 + 3136 + 4 = 44100.
    scan.sampleRate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
    scan.statedSamples = (std::uint64_t{info[13] & 0x0Fu} << 32) | (std::uint64_t{info[14]} << 24) |
                         (info[15] << 16) | (info[16] << 8) | info[17];
    // The metadata blocks, up to the one marked last.
    std::size_t at = 4;
    // A length that runs past the data is caught by the test at the top of the next round, or
    // after the loop if the block was the last.
    for (bool last = false; !last;) {
        if (at + 4 > size)
            return std::nullopt;
        last = (data[at] & 0x80) != 0;
        const std::size_t length = (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3];
        at += 4 + length;
    }
    if (at > size)
        return std::nullopt;
    scan.framesStart = scan.wholeFramesEnd = at;
    // Each frame runs to the next header whose frame holds together; a
    // sync pattern inside a frame's data fails the CRC-16 and is passed by.
    std::size_t frame = NextFrame(data, at, size) == at ? at : size;
    // With no frame header right at `framesStart`, `frame` is already `size`: the loop is skipped
    // and the scan reports no whole frames.
    while (frame < size) {
        const std::uint32_t blockSize = FrameHeaderBlockSize(data + frame, size - frame);
        // Starting two bytes in skips this frame's own sync code, which would otherwise be found
        // again.
        std::size_t next = NextFrame(data, frame + 2, size);
        while (next < size && !FrameIsWhole(data + frame, next - frame))
            next = NextFrame(data, next + 1, size);
        // When no further header fits, `next` is `size`, so this tests the rest of the data as one
        // frame. An intact final frame passes and ends the loop normally.
        if (!FrameIsWhole(data + frame, next - frame))
            break; // the torn last frame
        scan.samples += blockSize;
        scan.wholeFramesEnd = next;
        frame = next;
    }
    return scan;
}

RepairResult RepairFlacFile(const std::string& fileName)
{
    MappedFile file(fileName, true);
    if (!file.IsOpen())
        return RepairResult::Failed;
    const std::optional<FlacScan> scan = ScanFlac(file.Data(), file.Size());
    if (!scan)
        return RepairResult::Unrecognised;
    if (scan->wholeFramesEnd == file.Size() && scan->statedSamples == scan->samples)
        return RepairResult::Intact;
    // The 36-bit total: the low four bits of byte 13 of STREAMINFO and the four after it.
    std::uint8_t total[5];
    // The upper four bits of byte 13 belong to the sample size, so they are carried over
    // unchanged.
    total[0] = static_cast<std::uint8_t>((file.Data()[scan->streamInfoOffset + 13] & 0xF0) |
                                         ((scan->samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        total[1 + i] = static_cast<std::uint8_t>(scan->samples >> (24 - 8 * i));
    const std::size_t end = scan->wholeFramesEnd;
    // Truncation is tried only when bytes follow the last whole frame. The total is written even
    // if truncation failed, but the result is then Failed.
    const bool cut = end == file.Size() || file.Truncate(end);
    const bool wrote = file.Write(scan->streamInfoOffset + 13, total, sizeof total);
    return cut && wrote ? RepairResult::Repaired : RepairResult::Failed;
}

// Only the first 42 bytes are needed, so a prefix of a file will do. For example, 441000 samples
// at 44100 Hz give 10 seconds.
std::optional<double> FlacSeconds(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < 8 + kStreamInfoSize || std::memcmp(data, "fLaC", 4) != 0 || (data[4] & 0x7F) != 0)
        return std::nullopt;
    const std::uint8_t* info = data + 8;
    const std::uint32_t rate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
    const std::uint64_t samples = (std::uint64_t{info[13] & 0x0Fu} << 32) | (std::uint64_t{info[14]} << 24) |
                                  (info[15] << 16) | (info[16] << 8) | info[17];
    if (rate == 0 || samples == 0)
        return std::nullopt;
    return static_cast<double>(samples) / rate;
}

} // namespace korvo
