#pragma once

#include <string>

namespace korvo {

// Format kinds of a recording. The open formats follow the two the
// program started with; stored records name formats by description, never
// by kind, so these numbers live only in memory.
inline constexpr int kFormatKindWav = 0;
inline constexpr int kFormatKindWma = 1;
inline constexpr int kFormatKindFlac = 2;
inline constexpr int kFormatKindOpus = 3; // Opus in Ogg
inline constexpr int kFormatKindMp3 = 4;

// Whether `kind` is one the writers can produce.
inline constexpr bool IsKnownFormatKind(int kind)
{
    return kind >= kFormatKindWav && kind <= kFormatKindMp3;
}

// One encoder setting: bits per second, samples per second and channel
// count. For WMA the avenc_wmav2 setting; for Opus and MP3 the encoder's
// bit rate and the rate it is fed; FLAC keeps the captured rate and
// channels and has no bit rate. All zero for the WAV entry.
struct WmaConfig {
    int bitrate = 0;
    int rate = 0;
    int channels = 0;

    bool operator==(const WmaConfig&) const = default;
};

// A writable format as the engine knows it. The engine's format list owns
// every entry; `next` links them in list order ("WAV Format" first, the
// WMA settings, then the open formats).
struct CodecFormat {
    std::string description;
    int kind = kFormatKindWav;
    WmaConfig config;
    CodecFormat* next = nullptr;
};

} // namespace korvo
