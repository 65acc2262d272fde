/*
 * Gives tests two views of a WAV file: ParseWavHeader decodes the leading bytes itself, while Soxi
 * and Ffprobe run outside tools through RunCommand and split their output into maps. Failures come
 * back as nullopt or an empty map, not as test failures, so callers have to check for them.
 */
#include "tests/wavwriter/WavFileCheck.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace korvo::test {
namespace {

// Reads four bytes, lowest first: 44 AC 00 00 gives 0xAC44, or 44100. The casts to uint8_t stop a
// signed char from spreading its sign over the higher bytes, and the top byte is widened first so
// that the shift stays unsigned. The caller makes sure that at + 3 is inside the string.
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
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string Quote(const std::string& path)
{
    return "'" + path + "'"; // test paths come from mkdtemp: no quotes inside
}

} // namespace

std::optional<WavHeader> ParseWavHeader(const std::string& b)
{
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 ||
        b.compare(12, 4, "fmt ") != 0)
        return std::nullopt;
    WavHeader h;
    h.riffSize = U32(b, 4);
    h.fmtSize = U32(b, 16);
    // 28 is the 20 bytes before the fmt body plus the 8 of the data tag and length, so a 16 byte
    // body needs 44 bytes and a 40 byte body 68. The sum is done in size_t, so a huge size read
    // from the file can't wrap round and pass on a 64-bit build.
    if (h.fmtSize < 16 || b.size() < 28 + std::size_t{h.fmtSize})
        return std::nullopt;
    h.formatTag = U16(b, 20);
    h.channels = U16(b, 22);
    h.sampleRate = U32(b, 24);
    h.bytesPerSecond = U32(b, 28);
    h.blockAlign = U16(b, 32);
    h.bitsPerSample = U16(b, 34);
    // The fmt body starts at 20, so a field exists only if the body reaches past it: the extra
    // size at 36 needs 18 bytes, and the mask and format tag at 40 and 44 are read only from a
    // body of 40 or more.
    if (h.fmtSize >= 18)
        h.extraSize = U16(b, 36);
    if (h.fmtSize >= 40) {
        h.channelMask = U32(b, 40);
        h.subFormat = U16(b, 44);
    }
    // With a 16 byte fmt body this is 36 and the samples start at 44; with 40 bytes it is 60 and
    // they start at 68.
    const std::size_t data = 20 + h.fmtSize;
    if (b.compare(data, 4, "data") != 0)
        return std::nullopt;
    h.dataLength = U32(b, data + 4);
    h.headerLength = static_cast<std::uint32_t>(data + 8);
    return h;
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
    // Output is read to its end before pclose, which waits for the command; a command still
    // writing to a full pipe could not finish.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit status and reports -1, as does a failed popen.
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
        // Splitting at the first colon keeps values that contain colons whole, such as the
        // duration.
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            fields[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    // "Duration       : 00:00:01.00 = 44100 samples ~ 75 CDDA sectors"
    const std::string& duration = fields["Duration"];
    // For the line above this gives "44100", the text between " = " and " samples". If soxi
    // printed no duration, the lookup has added an empty entry, neither mark is found and
    // "Samples" stays absent.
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
    // The exit status is checked before parsing, so output from a failed run is not taken for
    // fields.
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
