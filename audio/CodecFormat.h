#pragma once

#include <string>

namespace korvo {

// Format kinds of a recording.
inline constexpr int kFormatKindWav = 0;
inline constexpr int kFormatKindWma = 1;

// One encoder setting of our WMA codec (avenc_wmav2): bits per second,
// samples per second and channel count. All zero for the WAV entry.
struct WmaConfig {
    int bitrate = 0;
    int rate = 0;
    int channels = 0;

    bool operator==(const WmaConfig&) const = default;
};

// A writable format as the engine knows it. The engine's format list owns
// every entry; `next` links them in list order ("WAV Format" first).
struct CodecFormat {
    std::string description;
    int kind = kFormatKindWav;
    WmaConfig config;
    CodecFormat* next = nullptr;
};

} // namespace korvo
