/*
 * Reads a WAV file back in two independent ways: by walking the chunks of its header here, and by
 * asking the soxi and ffprobe programs. The header parser works on bytes already in memory and
 * stops where the samples begin, so it takes a whole file or just a header buffer. The tool
 * readers run a shell command, collect its output and split it into a key and value map. A failure
 * comes back as nullopt or an empty map, and the caller decides what that means. No state is kept
 * between calls.
 */
#include "tests/wavwriter/WavFileCheck.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace korvo::test {
namespace {

// Little-endian: 44 AC 00 00 gives 44100. Each char goes through uint8_t first, since a signed
// 0xFF would otherwise spread ones over the upper bits. The top byte is shifted as unsigned
// because 0x80 << 24 does not fit an int. The caller makes sure that four bytes are there.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t U16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1])
                                                                             << 8);
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t\r\n");
    // For "\r\n" first is 0 and last is npos, so the length wraps round to 0 and the result is
    // empty.
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string Quote(const std::string& path)
{
    return "'" + path + "'"; // test paths come from mkdtemp: no quotes inside
}

} // namespace

std::optional<WavHeader> ParseWavHeader(const std::string& b)
{
    // 44 bytes is the smallest complete header: 12 for RIFF and WAVE, 8 + 16 for the format, 8 for
    // the data chunk's id and size.
    if (b.size() < 44 || (b.compare(0, 4, "RIFF") != 0 && b.compare(0, 4, "RF64") != 0) ||
        b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    WavHeader h;
    h.rf64 = b.compare(0, 4, "RF64") == 0;
    h.riffSize = U32(b, 4);
    bool format = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        h.chunks.push_back(id);
        // Counts only as the first chunk. The three 64-bit values take 24 bytes, low half first;
        // the last 4 of the 28 are not read.
        if (id == "ds64" && at == 12 && size >= 28 && b.size() >= body + 24) {
            h.riffSize64 = U32(b, body) | std::uint64_t{U32(b, body + 4)} << 32;
            h.dataLength64 = U32(b, body + 8) | std::uint64_t{U32(b, body + 12)} << 32;
            h.sampleCount64 = U32(b, body + 16) | std::uint64_t{U32(b, body + 20)} << 32;
        } else if (id == "fmt ") {
            h.fmtSize = size;
            if (h.fmtSize < 16 || b.size() < body + h.fmtSize)
                return std::nullopt;
            h.formatTag = U16(b, body);
            h.channels = U16(b, body + 2);
            h.sampleRate = U32(b, body + 4);
            h.bytesPerSecond = U32(b, body + 8);
            h.blockAlign = U16(b, body + 12);
            h.bitsPerSample = U16(b, body + 14);
            // A block of 16 bytes ends before the extra size, one of 18 includes it, and one of 40
            // adds the channel mask and the GUID, whose first two bytes are the tag.
            if (h.fmtSize >= 18)
                h.extraSize = U16(b, body + 16);
            if (h.fmtSize >= 40) {
                h.channelMask = U32(b, body + 20);
                h.subFormat = U16(b, body + 24);
            }
            format = true;
        } else if (id == "LIST" && size >= 4 && b.size() >= body + size && b.compare(body, 4, "INFO") == 0) {
            for (std::size_t f = body + 4; f + 8 <= body + size;) {
                const std::uint32_t length = U32(b, f + 4);
                std::string text = b.substr(f + 8, length);
                // Drops one terminating zero, so "Odd" stored as four bytes reads as three
                // letters.
                if (!text.empty() && text.back() == '\0')
                    text.pop_back();
                h.info[b.substr(f, 4)] = text;
                // Fields start at even distances: a length of 5 advances 8 + 5 + 1 = 14 bytes.
                f += 8 + length + (length & 1);
            }
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            // Taken as the header states it; comparing it with the bytes present is left to the
            // caller.
            h.dataLength = size;
            h.headerLength = static_cast<std::uint32_t>(body);
            return h;
        }
        // Skips the pad byte behind a chunk of odd size.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::string RunCommand(const std::string& command, int* exitCode)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (exitCode)
            *exitCode = -1;
        return out;
    }
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.append(chunk.data(), n);
    // Waits for the command, whose output has been read to its end by now. A command ended by a
    // signal has no exit status and reports -1.
    const int status = ::pclose(pipe);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::map<std::string, std::string> Soxi(const std::string& path)
{
    int code = 0;
    const std::string out = RunCommand("soxi " + Quote(path), &code);
    std::map<std::string, std::string> fields;
    if (code != 0)
        return fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The first colon separates, so a duration of 00:00:01.00 keeps its own colons.
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            fields[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    // "Duration       : 00:00:01.00 = 44100 samples ~ 75 CDDA sectors"
    const std::string& duration = fields["Duration"];
    // The reference stays valid while "Samples" is added, as a map does not move its elements.
    // With the line above, the text between the two marks is "44100".
    const auto eq = duration.find(" = ");
    const auto samples = duration.find(" samples");
    if (eq != std::string::npos && samples != std::string::npos && samples > eq)
        fields["Samples"] = duration.substr(eq + 3, samples - eq - 3);
    return fields;
}

std::map<std::string, std::string> Ffprobe(const std::string& path)
{
    int code = 0;
    const std::string out =
        RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                   "stream=codec_name,sample_rate,channels,bits_per_sample,duration_ts,channel_layout "
                   "-of default=noprint_wrappers=1 " +
                       Quote(path),
                   &code);
    std::map<std::string, std::string> fields;
    if (code != 0)
        return fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = Trim(line.substr(eq + 1));
    }
    return fields;
}

} // namespace korvo::test
