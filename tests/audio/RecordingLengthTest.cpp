// The length a recording's header gives: WAV data over byte rate, past
// other chunks; WMA play duration less preroll, past other header objects.
#include "audio/RecordingLength.h"

#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace korvo {
namespace {

// Appends the low `bytes` bytes of value, lowest first, as both formats store numbers: 44100 is
// 0xAC44 and becomes 44 AC 00 00 in four bytes.
void Put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Builds a 44-byte header plus silence, with chunkBeforeData between the format and the data.
// byteRate is written as given, unrelated to the other fields, so a case can set it to 0.
std::string Wav(std::uint32_t byteRate, std::uint32_t dataBytes, const std::string& chunkBeforeData)
{
    std::string file = "RIFF";
    Put(file, 0, 4); // not read
    file += "WAVEfmt ";
    Put(file, 16, 4);
    Put(file, 1, 2);
    Put(file, 2, 2);
    Put(file, 44100, 4);
    Put(file, byteRate, 4);
    Put(file, 4, 2);
    Put(file, 16, 2);
    file += chunkBeforeData;
    file += "data";
    Put(file, dataBytes, 4);
    file.append(dataBytes, '\0');
    return file;
}

// Builds a 30-byte header, a 32-byte object of another kind and the 104-byte file properties. Play
// duration counts in 100 ns, preroll in milliseconds.
std::string Asf(std::uint64_t playDuration100ns, std::uint64_t prerollMs)
{
    const std::string headerGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const std::string filePropertiesGuid("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65",
                                         16);
    std::string other(16, '\x11'); // an object of another kind comes first
    // An object's size includes its own 24 bytes of identifier and size, so 8 bytes of content
    // make 32.
    Put(other, 24 + 8, 8);
    Put(other, 0, 8);
    std::string properties = filePropertiesGuid;
    Put(properties, 104, 8);
    properties.append(16 + 8 + 8 + 8, '\0'); // file id, size, date, packet count
    Put(properties, playDuration100ns, 8);
    Put(properties, 0, 8); // send duration
    Put(properties, prerollMs, 8);
    // Fills up to the 104 bytes declared above, which keeps the header's total size true.
    properties.append(104 - properties.size(), '\0');
    std::string file = headerGuid;
    Put(file, 30 + other.size() + properties.size(), 8);
    Put(file, 2, 4);
    file += "\x01\x02";
    return file + other + properties;
}

TEST(RecordingLength, ReadsTheLengthTheHeaderGives)
{
    // Three bytes of content and a pad byte that the size leaves out: a reader that skips 3
    // instead of 4 misses the data chunk.
    std::string listChunk = "LIST";
    Put(listChunk, 3, 4);
    listChunk += "abc";
    listChunk += '\0'; // odd chunks are padded
    struct Case {
        const char* what;
        std::string content;
        std::optional<double> seconds;
    };
    // For WMA, 100346666 units are 10.0346666 seconds, less 5 of preroll. One second less 5 must
    // give 0, not a negative length. The cut at 30 falls inside the byte rate, and offset 46 is
    // the first object's size, after the 30-byte header and a 16-byte identifier.
    const Case cases[] = {
        {"WAV", Wav(176400, 176400 * 3, ""), 3.0},
        {"WAV with a chunk before its data", Wav(176400, 88200, listChunk), 0.5},
        {"WAV with no byte rate", Wav(0, 100, ""), std::nullopt},
        {"WMA", Asf(100'346'666, 5000), 5.0346666},
        {"WMA shorter than its preroll", Asf(10'000'000, 5000), 0.0},
        {"neither", "just some text", std::nullopt},
        {"empty", "", std::nullopt},
        {"a cut-off WAV header", Wav(176400, 0, "").substr(0, 30), std::nullopt},
        {"an ASF object claiming more than the file",
         Asf(100'346'666, 5000).replace(46, 8, std::string(8, '\xFF')), std::nullopt},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        const std::string path = folder / "file";
        test::WriteFile(path, c.content);
        const std::optional<double> seconds = RecordingSeconds(path);
        // An ASSERT, because the comparison below reads both optionals and needs them to hold
        // values.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.what;
        if (c.seconds) {
            EXPECT_NEAR(*seconds, *c.seconds, 1e-6) << c.what;
        }
    }
    EXPECT_FALSE(RecordingSeconds(folder / "missing").has_value());
}

} // namespace
} // namespace korvo
