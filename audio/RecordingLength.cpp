#include "audio/RecordingLength.h"

#include "audio/FlacFile.h"
#include "audio/MappedFile.h"
#include "audio/Mp3File.h"
#include "audio/OggFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace korvo {
namespace {

// Enough for the chunks before a WAV file's data and for an ASF header.
constexpr std::size_t kHeadBytes = 64 * 1024;

// Starts at the highest byte and shifts it up: 10 27 00 00 gives 0x2710, or 10,000. Eight bytes
// are the most that fit.
std::uint64_t ReadLittleEndian(const unsigned char* at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// RIFF, or RF64 whose "ds64" chunk (first) holds the 64-bit data length.
std::optional<double> WavSeconds(const std::vector<unsigned char>& head)
{
    const bool rf64 = std::memcmp(head.data(), "RF64", 4) == 0;
    std::optional<std::uint64_t> longDataLength;
    std::uint64_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= head.size();) {
        std::uint64_t size = ReadLittleEndian(&head[at + 4], 4);
        if (rf64 && at == 12 && std::memcmp(&head[at], "ds64", 4) == 0 && at + 8 + 16 <= head.size())
            longDataLength = ReadLittleEndian(&head[at + 8 + 8], 8);
        if (std::memcmp(&head[at], "fmt ", 4) == 0 && at + 8 + 12 <= head.size())
            byteRate = ReadLittleEndian(&head[at + 8 + 8], 4);
        if (std::memcmp(&head[at], "data", 4) == 0) {
            if (rf64 && !longDataLength)
                return std::nullopt;
            if (rf64 && size == 0xFFFFFFFF)
                size = *longDataLength;
            if (byteRate == 0)
                return std::nullopt;
            return static_cast<double>(size) / static_cast<double>(byteRate);
        }
        at += 8 + size + (size & 1); // chunks are padded to even sizes
    }
    return std::nullopt;
}

std::optional<double> AsfSeconds(const std::vector<unsigned char>& head)
{
    static constexpr unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                          0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    constexpr std::size_t kHeaderObjectSize = 30; // GUID, size, object count, two reserved bytes
    constexpr std::size_t kPlayDuration = 64;     // within the file properties, in 100 ns
    constexpr std::size_t kPreroll = 80;          // in milliseconds
    for (std::size_t at = kHeaderObjectSize; at + 24 <= head.size();) {
        const std::uint64_t size = ReadLittleEndian(&head[at + 16], 8);
        // The minimum of 24, an object's own header, also guarantees that the walk advances.
        if (size < 24 || size > head.size() - at)
            return std::nullopt; // cut off or corrupt: never walk past the end
        if (std::memcmp(&head[at], kFileProperties, 16) == 0 && at + kPreroll + 8 <= head.size()) {
            const double play = static_cast<double>(ReadLittleEndian(&head[at + kPlayDuration], 8)) / 1e7;
            const double preroll = static_cast<double>(ReadLittleEndian(&head[at + kPreroll], 8)) / 1e3;
            // A play duration of 65,000,000 is 6.5 s; less a preroll of 3000 ms, 3.5 s remain. A
            // preroll that is longer gives zero, not a negative length.
            return play > preroll ? play - preroll : 0.0;
        }
        at += size;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> RecordingSeconds(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::vector<unsigned char> head(kHeadBytes);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    if (head.size() >= 12 &&
        (std::memcmp(head.data(), "RIFF", 4) == 0 || std::memcmp(head.data(), "RF64", 4) == 0) &&
        std::memcmp(&head[8], "WAVE", 4) == 0)
        return WavSeconds(head);
    if (head.size() >= 16 && head[0] == 0x30 && head[1] == 0x26 && head[2] == 0xB2 && head[3] == 0x75)
        return AsfSeconds(head);
    // The open formats give their length at the end of the file (Ogg) or
    // need a walk through the frames: the whole file is read, mapped.
    MappedFile whole(fileName, false);
    if (head.size() >= 4 && std::memcmp(head.data(), "fLaC", 4) == 0)
        return FlacSeconds(whole.Data(), whole.Size());
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0)
        return OggOpusSeconds(whole.Data(), whole.Size());
    if (LooksLikeMp3(head.data(), head.size()))
        return Mp3Seconds(whole.Data(), whole.Size());
    return std::nullopt;
}

} // namespace korvo
