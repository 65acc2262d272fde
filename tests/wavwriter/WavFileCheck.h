#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {

// The fields of a RIFF (or RF64) WAVE header: the chunks up to "data" in
// their order, the format, the text fields of a LIST/INFO chunk, and the
// 64-bit sizes of a "ds64" chunk.
struct WavHeader {
    bool rf64 = false;
    std::vector<std::string> chunks;         // ids up to "data": {"JUNK", "fmt ", "LIST", "data"}
    std::map<std::string, std::string> info; // "INAM" → "News at nine"
    std::uint64_t riffSize64 = 0;            // ds64 only
    std::uint64_t dataLength64 = 0;          // ds64 only
    std::uint64_t sampleCount64 = 0;         // ds64 only
    std::uint32_t riffSize = 0;
    std::uint32_t fmtSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;    // cbSize
    std::uint32_t channelMask = 0;  // extensible blocks only
    std::uint16_t subFormat = 0;    // extensible blocks only: the tag in the GUID
    std::uint32_t headerLength = 0; // where the samples start
    std::uint32_t dataLength = 0;
};

// Parses the header at the start of bytes; nullopt when the tags or sizes
// are not where they belong ("fmt " must come before "data").
std::optional<WavHeader> ParseWavHeader(const std::string& bytes);

// Runs a shell command and returns what it printed on stdout (stderr goes
// to the test log); exitCode receives its exit status.
std::string RunCommand(const std::string& command, int* exitCode = nullptr);

// "Key : value" lines of soxi, keys trimmed ("Channels", "Sample Rate",
// "Precision", "Sample Encoding", ...), plus "Samples" taken from the
// duration line. Empty when soxi fails on the file.
std::map<std::string, std::string> Soxi(const std::string& path);

// key=value of ffprobe's first audio stream (codec_name, sample_rate,
// channels, bits_per_sample, duration_ts, channel_layout). Empty when
// ffprobe fails on the file.
std::map<std::string, std::string> Ffprobe(const std::string& path);

} // namespace korvo::test
