/*
 * Builds, in memory, the bytes that stand in front of the samples in a WAV file, low byte first
 * whatever the host's byte order. BuildWaveFormat turns the negotiated audio info into a format
 * block; that block goes to a header builder either alone or in a layout, together with the text
 * list from BuildInfoList. The header builders take the block as it is, so a caller has to catch
 * the empty result of BuildWaveFormat first. The RIFF size comes from WaveHeaderLength, not from
 * the bytes written, so the two must change together.
 */
#include "wavwriter/WaveHeader.h"

#include <algorithm>
#include <array>
#include <limits>

namespace korvo {
namespace {

constexpr std::uint16_t kTagPcm = 0x0001;
constexpr std::uint16_t kTagFloat = 0x0003;
constexpr std::uint16_t kTagExtensible = 0xFFFE;

// Takes 32 bits so that callers can pass halves of larger values; bits above the low 16 are
// dropped.
void PutU16(ByteBlock& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(ByteBlock& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Byte by byte: GCC 12 at -O3 reports a bogus overflow for range inserts here.
void PutBytes(ByteBlock& out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(bytes[i]);
}

// The array reference admits only literals of four characters plus the terminator, which is not
// written.
void PutTag(ByteBlock& out, const char (&tag)[5])
{
    PutBytes(out, reinterpret_cast<const std::uint8_t*>(tag), 4);
}

// Speaker bits of the wave format, in the order the channels must appear.
struct SpeakerBit {
    GstAudioChannelPosition position;
    std::uint32_t bit;
};

constexpr std::array<SpeakerBit, 18> kSpeakers{{
    {GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT, 0x1},
    {GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT, 0x2},
    {GST_AUDIO_CHANNEL_POSITION_FRONT_CENTER, 0x4},
    {GST_AUDIO_CHANNEL_POSITION_LFE1, 0x8},
    {GST_AUDIO_CHANNEL_POSITION_REAR_LEFT, 0x10},
    {GST_AUDIO_CHANNEL_POSITION_REAR_RIGHT, 0x20},
    {GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, 0x40},
    {GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER, 0x80},
    {GST_AUDIO_CHANNEL_POSITION_REAR_CENTER, 0x100},
    {GST_AUDIO_CHANNEL_POSITION_SIDE_LEFT, 0x200},
    {GST_AUDIO_CHANNEL_POSITION_SIDE_RIGHT, 0x400},
    {GST_AUDIO_CHANNEL_POSITION_TOP_CENTER, 0x800},
    {GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_LEFT, 0x1000},
    {GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_CENTER, 0x2000},
    {GST_AUDIO_CHANNEL_POSITION_TOP_FRONT_RIGHT, 0x4000},
    {GST_AUDIO_CHANNEL_POSITION_TOP_REAR_LEFT, 0x8000},
    {GST_AUDIO_CHANNEL_POSITION_TOP_REAR_CENTER, 0x10000},
    {GST_AUDIO_CHANNEL_POSITION_TOP_REAR_RIGHT, 0x20000},
}};

// The speaker mask of the channels as they are interleaved, or 0 (no
// positions) when a channel has no speaker bit or the order differs from
// the one the mask implies.
std::uint32_t SpeakerMask(const GstAudioInfo& info)
{
    std::uint32_t mask = 0;
    for (int ch = 0; ch < GST_AUDIO_INFO_CHANNELS(&info); ++ch) {
        std::uint32_t bit = 0;
        for (const SpeakerBit& s : kSpeakers)
            if (s.position == GST_AUDIO_INFO_POSITION(&info, ch))
                bit = s.bit;
        // Bits must rise from channel to channel: a bit above all earlier ones is larger than
        // their sum, while a repeated or earlier one is not. Front left, front right, LFE1 give
        // 0x1 | 0x2 | 0x8 = 0xB; a front center (0x4) after them is below 0xB, so the result is 0.
        if (bit == 0 || bit <= mask)
            return 0;
        mask |= bit;
    }
    return mask;
}

void PutSubFormat(ByteBlock& out, std::uint16_t tag)
{
    // {0000xxxx-0000-0010-8000-00AA00389B71}, the wave tag as a GUID.
    static constexpr std::array<std::uint8_t, 14> kTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The GUID's first field is 32 bits, low byte first: the tag fills its lower half and the
    // first two zeros of kTail the upper half.
    PutU16(out, tag);
    PutBytes(out, kTail.data(), kTail.size());
}

} // namespace

ByteBlock BuildWaveFormat(const GstAudioInfo& info)
{
    const GstAudioFormatInfo* f = info.finfo;
    if (!f || GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED)
        return {};
    const int width = GST_AUDIO_FORMAT_INFO_WIDTH(f);
    const int depth = GST_AUDIO_FORMAT_INFO_DEPTH(f);
    // Refuses samples padded into a wider container, such as 24 bits in 32, so the block can state
    // one width for both container and valid bits.
    if (width != depth || width % 8 != 0)
        return {};
    // Single-byte samples have no byte order, so they pass whatever the format info reports.
    if (GST_AUDIO_FORMAT_INFO_ENDIANNESS(f) != G_LITTLE_ENDIAN && width > 8)
        return {};
    std::uint16_t tag = kTagPcm;
    if (GST_AUDIO_FORMAT_INFO_IS_FLOAT(f)) {
        if (width != 32 && width != 64)
            return {};
        tag = kTagFloat;
    } else if (GST_AUDIO_FORMAT_INFO_IS_SIGNED(f) == (width == 8)) {
        return {}; // wave PCM is unsigned at 8 bits and signed above
    }

    // Worked out in 64 bits so the range checks see the true products before they are narrowed.
    // Stereo 16-bit at 48000 Hz gives a block of 4 bytes and 192000 bytes per second.
    const std::uint64_t channels = GST_AUDIO_INFO_CHANNELS(&info);
    const std::uint64_t rate = GST_AUDIO_INFO_RATE(&info);
    const std::uint64_t blockAlign = channels * (width / 8);
    const std::uint64_t bytesPerSecond = blockAlign * rate;
    if (channels == 0 || rate == 0 || blockAlign > std::numeric_limits<std::uint16_t>::max() ||
        bytesPerSecond > std::numeric_limits<std::uint32_t>::max())
        return {};

    const bool extensible = channels > 2;
    ByteBlock out;
    PutU16(out, extensible ? kTagExtensible : tag);
    PutU16(out, static_cast<std::uint32_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(rate));
    PutU32(out, static_cast<std::uint32_t>(bytesPerSecond));
    PutU16(out, static_cast<std::uint32_t>(blockAlign));
    PutU16(out, static_cast<std::uint32_t>(width));
    if (!extensible) {
        PutU16(out, 0);
        return out;
    }
    // The extension is 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format.
    PutU16(out, 22);
    PutU16(out, static_cast<std::uint32_t>(width)); // valid bits
    PutU32(out, SpeakerMask(info));
    PutSubFormat(out, tag);
    return out;
}

void PutU64(ByteBlock& out, std::uint64_t v)
{
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

// An 18-byte format with reserved room gives 28 + 18 + 36 = 82. No pad byte is counted or written
// for the info body, so its size must be even, as BuildInfoList makes it.
std::uint32_t WaveHeaderLength(const WaveHeaderLayout& layout)
{
    std::uint32_t length = WaveHeaderLength(layout.format);
    if (layout.reserveDs64)
        length += 8 + kDs64BodySize;
    if (!layout.info.empty())
        length += static_cast<std::uint32_t>(8 + layout.info.size());
    return length;
}

ByteBlock BuildWaveHeader(const WaveHeaderLayout& layout, std::uint64_t dataLength, std::uint64_t riffLimit)
{
    const std::uint64_t headerLength = WaveHeaderLength(layout);
    const std::uint64_t riffSize = headerLength + dataLength - 8;
    // The cap keeps a larger riffLimit from letting through a size that 32 bits can't hold. With
    // an 82-byte header and the default limit, 4294967221 data bytes still give RIFF; one more
    // gives RF64.
    const bool rf64 = layout.reserveDs64 && riffSize > std::min<std::uint64_t>(riffLimit, UINT32_MAX);
    ByteBlock out;
    out.reserve(headerLength);
    if (rf64) {
        // The block alignment sits at bytes 12 and 13 of the format block; a shorter block yields
        // 0, and the sample count is then written as 0 instead of dividing by it.
        const std::uint32_t blockAlign =
            layout.format.size() >= 14 ? layout.format[12] | (layout.format[13] << 8) : 0;
        PutTag(out, "RF64");
        PutU32(out, UINT32_MAX);
        PutTag(out, "WAVE");
        PutTag(out, "ds64");
        PutU32(out, kDs64BodySize);
        PutU64(out, riffSize);
        PutU64(out, dataLength);
        PutU64(out, blockAlign ? dataLength / blockAlign : 0);
        PutU32(out, 0); // no table of other chunk sizes
    } else {
        PutTag(out, "RIFF");
        // Without reserved room the size can exceed 32 bits, so it sticks at the maximum instead
        // of wrapping.
        PutU32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(riffSize, UINT32_MAX)));
        PutTag(out, "WAVE");
        if (layout.reserveDs64) {
            PutTag(out, "JUNK");
            PutU32(out, kDs64BodySize);
            out.resize(out.size() + kDs64BodySize, 0);
        }
    }
    PutTag(out, "fmt ");
    PutU32(out, static_cast<std::uint32_t>(layout.format.size()));
    PutBytes(out, layout.format.data(), layout.format.size());
    if (!layout.info.empty()) {
        PutTag(out, "LIST");
        PutU32(out, static_cast<std::uint32_t>(layout.info.size()));
        PutBytes(out, layout.info.data(), layout.info.size());
    }
    PutTag(out, "data");
    PutU32(out,
           rf64 ? UINT32_MAX : static_cast<std::uint32_t>(std::min<std::uint64_t>(dataLength, UINT32_MAX)));
    return out;
}

ByteBlock BuildInfoList(const std::vector<std::pair<std::string, std::string>>& fields)
{
    ByteBlock out;
    for (const auto& [id, text] : fields) {
        // A field's size is 32-bit and the header stays small: long texts are cut.
        constexpr std::size_t kLongestText = 4096;
        if (id.size() != 4 || text.empty())
            continue;
        std::size_t cut = std::min(text.size(), kLongestText);
        // A cut at 4096 inside a two-byte character starting at 4095 moves back to 4095, dropping
        // that character whole. Uncut texts skip the loop.
        while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // back to the start of the sequence the cut falls into
        const std::string kept = text.substr(0, cut);
        PutBytes(out, reinterpret_cast<const std::uint8_t*>(id.data()), 4);
        // The stated size counts the terminating zero but not the pad byte: "News" states 5 and
        // occupies 6.
        PutU32(out, static_cast<std::uint32_t>(kept.size() + 1));
        PutBytes(out, reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
        out.push_back(0);
        if ((kept.size() + 1) % 2)
            out.push_back(0);
    }
    // Without this, a bare "INFO" would make the header carry a LIST chunk with no fields.
    if (out.empty())
        return out;
    ByteBlock list;
    PutTag(list, "INFO");
    PutBytes(list, out.data(), out.size());
    return list;
}

ByteBlock BuildWaveHeader(const ByteBlock& formatBlock, std::uint32_t dataLength)
{
    const std::uint32_t headerLength = WaveHeaderLength(formatBlock);
    ByteBlock out;
    out.reserve(headerLength);
    PutTag(out, "RIFF");
    // The sum is 32-bit and not clamped, so the caller has to bound dataLength: with an 18-byte
    // format the header is 46 bytes and the limit 4294967257.
    PutU32(out, headerLength + dataLength - 8);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, static_cast<std::uint32_t>(formatBlock.size()));
    PutBytes(out, formatBlock.data(), formatBlock.size());
    PutTag(out, "data");
    PutU32(out, dataLength);
    return out;
}

} // namespace korvo
