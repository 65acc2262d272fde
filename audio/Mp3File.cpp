/*
 * Steps through an MP3 from frame header to frame header, working out each frame's length without
 * decoding audio. ScanFrames does this for both callers: it skips an ID3v2 tag, looks for a Xing
 * tag in the first frame, then records every whole frame until one is torn or no header follows.
 * RepairMp3File compares the result with the counts stored in the tag and changes the file only
 * when they differ or a frame is torn. Mp3Seconds turns a frame count into time.
 */
#include "audio/Mp3File.h"

#include "audio/MappedFile.h"

#include <array>
#include <cstring>
#include <vector>

namespace korvo {
namespace {

// Bits of the flag word behind the tag's name. The fields whose bits are set follow it in this
// order.
constexpr std::uint32_t kXingFrames = 0x1;
constexpr std::uint32_t kXingBytes = 0x2;
constexpr std::uint32_t kXingToc = 0x4;
constexpr std::size_t kTocSize = 100;

struct FrameHeader {
    std::size_t length = 0; // bytes, padding included
    std::uint32_t sampleRate = 0;
    std::uint32_t samples = 0; // per frame
    std::size_t sideInfo = 0;  // bytes between the header and the main data
};

// A Layer III frame header at `p`; none for anything else.
std::optional<FrameHeader> ParseFrameHeader(const std::uint8_t* p, std::size_t n)
{
    if (n < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned version = (p[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const unsigned layer = (p[1] >> 1) & 3;   // 1: Layer III
    const unsigned bitrateIndex = p[2] >> 4;
    const unsigned rateIndex = (p[2] >> 2) & 3;
    // Index 0 (free format) gives no bit rate to work out a length from; the other values refused
    // are reserved, invalid or another layer. This also keeps the table lookups below in range.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<unsigned, 15> kMpeg1{0,   32,  40,  48,  56,  64,  80, 96,
                                                     112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<unsigned, 15> kMpeg2{0,  8,  16, 24,  32,  40,  48, 56,
                                                     64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<unsigned, 3> kRates{44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const bool mono = (p[3] >> 6) == 3;
    FrameHeader h;
    // MPEG-2 halves the MPEG-1 rate and 2.5 quarters it: 44100, 22050, 11025.
    h.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    h.samples = mpeg1 ? 1152 : 576;
    const unsigned kbps = (mpeg1 ? kMpeg1 : kMpeg2)[bitrateIndex];
    // Samples per frame / 8 * 1000 gives the factor. MPEG-1 at 128 kbps and 44100 Hz: 144000 * 128
    // / 44100 = 417 bytes, or 418 with the padding bit.
    h.length = (mpeg1 ? 144000 : 72000) * kbps / h.sampleRate + ((p[2] >> 1) & 1);
    h.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return h;
}

// Where the audio starts: behind an ID3v2 tag, if any.
std::size_t AudioStart(const std::uint8_t* data, std::size_t size)
{
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0)
        return 0;
    // The tag size is four bytes of 7 bits each: 00 00 02 01 means 2 * 128 + 1 = 257. It leaves
    // out the 10-byte header, and the 10-byte footer that flag 0x10 announces.
    const std::size_t tag = (std::size_t{data[6] & 0x7Fu} << 21) | ((data[7] & 0x7F) << 14) |
                            ((data[8] & 0x7F) << 7) | (data[9] & 0x7F);
    return 10 + tag + ((data[5] & 0x10) ? 10 : 0);
}

std::uint32_t Be32(const std::uint8_t* p)
{
    // The top byte is widened first, as shifting it by 24 could overflow a signed int.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The whole frames lie back to back between start and end. Zero can stand for no Xing tag because
// a tag always sits behind a frame header and its side information.
struct Mp3Scan {
    std::size_t start = 0;            // the first frame
    std::vector<std::size_t> offsets; // of each whole frame, from start
    std::size_t end = 0;              // after the last whole frame
    bool torn = false;                // a frame runs past the end of the file
    std::size_t xing = 0;             // of the "Xing"/"Info" tag in the first frame; 0: none
    std::uint32_t sampleRate = 0;
    std::uint32_t samplesPerFrame = 0;
};

std::optional<Mp3Scan> ScanFrames(const std::uint8_t* data, std::size_t size)
{
    Mp3Scan scan;
    scan.start = scan.end = AudioStart(data, size);
    if (scan.start >= size)
        return std::nullopt;
    const auto first = ParseFrameHeader(data + scan.start, size - scan.start);
    if (!first)
        return std::nullopt;
    scan.sampleRate = first->sampleRate;
    scan.samplesPerFrame = first->samples;
    // In an MPEG-1 stereo frame the tag is 4 + 32 = 36 bytes in.
    const std::size_t tagAt = scan.start + 4 + first->sideInfo;
    if (tagAt + 8 <= size &&
        (std::memcmp(data + tagAt, "Xing", 4) == 0 || std::memcmp(data + tagAt, "Info", 4) == 0))
        scan.xing = tagAt;
    for (std::size_t at = scan.start; at < size;) {
        const auto frame = ParseFrameHeader(data + at, size - at);
        if (!frame)
            break; // an ID3v1 tag or other trailer stays as it is
        // Only the header is known to be within the file; end stays behind the frame before.
        if (at + frame->length > size) {
            scan.torn = true;
            break;
        }
        // Relative to start, so offsets[0] is 0 and offsets[1] is the first frame's length.
        scan.offsets.push_back(at - scan.start);
        at += frame->length;
        scan.end = at;
    }
    return scan;
}

} // namespace

bool LooksLikeMp3(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return false;
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0)
        return true;
    return ParseFrameHeader(data, size).has_value();
}

RepairResult RepairMp3File(const std::string& fileName)
{
    MappedFile file(fileName, true);
    if (!file.IsOpen())
        return RepairResult::Failed;
    // An empty file has no data and is reported as unrecognised, not as failed.
    const auto scan = file.Data() ? ScanFrames(file.Data(), file.Size()) : std::nullopt;
    if (!scan)
        return RepairResult::Unrecognised;
    // The frame that holds the Xing tag is counted too; Mp3Seconds takes it off again.
    const std::uint32_t frames = static_cast<std::uint32_t>(scan->offsets.size());
    const std::uint32_t bytes = static_cast<std::uint32_t>(scan->end - scan->start);
    bool stale = false;
    if (scan->xing) {
        const std::uint8_t* tag = file.Data() + scan->xing;
        const std::uint32_t flags = Be32(tag + 4);
        // The counts sit at bytes 8 and 12 of the tag only when both flags are set, and are read
        // only if they lie within the file.
        const bool counted = (flags & (kXingFrames | kXingBytes)) == (kXingFrames | kXingBytes) &&
                             scan->xing + 16 <= file.Size();
        stale = !counted || Be32(tag + 8) != frames || Be32(tag + 12) != bytes;
    }
    if (!scan->torn && !stale)
        return RepairResult::Intact;
    bool ok = !scan->torn || file.Truncate(scan->end);
    // With no whole frame, bytes is 0 and the space check below fails, so nothing is read or
    // written past the cut.
    const std::size_t firstFrameEnd = scan->start + (frames > 1 ? scan->offsets[1] : bytes);
    if (stale && scan->xing + 16 + kTocSize <= firstFrameEnd) {
        // The seek table: for each percent of the length, the position of
        // its frame as a 256th of the bytes.
        std::array<std::uint8_t, 16 + kTocSize> tag{};
        std::memcpy(tag.data(), file.Data() + scan->xing, 4);
        // Stored most significant byte first, as Be32 reads them.
        const std::uint32_t values[] = {kXingFrames | kXingBytes | kXingToc, frames, bytes};
        for (int v = 0; v < 3; ++v) {
            for (int i = 0; i < 4; ++i)
                tag[4 + 4 * v + i] = static_cast<std::uint8_t>(values[v] >> (24 - 8 * i));
        }
        for (std::size_t i = 0; i < kTocSize && frames > 0 && bytes > 0; ++i) {
            // With 1000 equal frames, entry 50 takes frame 500, which starts halfway through the
            // bytes and is stored as 128. Below 100 frames, neighbouring entries repeat.
            const std::size_t offset = scan->offsets[i * frames / kTocSize];
            tag[16 + i] = static_cast<std::uint8_t>(std::min<std::size_t>(255, offset * 256 / bytes));
        }
        // The write is tried even when the cut failed, but the result is then still a failure.
        ok = file.Write(scan->xing, tag.data(), tag.size()) && ok;
    }
    return ok ? RepairResult::Repaired : RepairResult::Failed;
}

std::optional<double> Mp3Seconds(const std::uint8_t* data, std::size_t size)
{
    const auto scan = data ? ScanFrames(data, size) : std::nullopt;
    if (!scan || scan->sampleRate == 0 || scan->offsets.empty())
        return std::nullopt;
    // The stored count wins over the scanned one when the tag has it.
    std::uint64_t frames = scan->offsets.size();
    if (scan->xing && scan->xing + 12 <= size && (Be32(data + scan->xing + 4) & kXingFrames))
        frames = Be32(data + scan->xing + 8);
    // The Xing frame itself carries no audio.
    if (scan->xing && frames > 0)
        --frames;
    // MPEG-1 at 44100 Hz with a count of 1001: 1000 * 1152 / 44100 = 26.12 seconds.
    return static_cast<double>(frames * scan->samplesPerFrame) / scan->sampleRate;
}

} // namespace korvo
