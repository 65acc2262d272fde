#pragma once

#include "audio/CodecFormat.h"

#include <string>
#include <vector>

namespace korvo {

// One built-in format of the open codecs: its description (the name the
// settings and the schedule store), its kind and its encoder setting.
struct OpenFormat {
    const char* description;
    int kind;
    WmaConfig config;
};

inline constexpr char kFlacDescription[] = "FLAC Format (lossless)";

// FLAC, Ogg Opus at 64, 96 and 128 kbps and MP3 at 128 and 192 kbps
// constant bit rate, in the order the format list offers them after WMA.
// Their descriptions never hold "44 kHz" together with "96 kbps", so the
// default-format rule keeps finding a WMA entry.
const std::vector<OpenFormat>& OpenFormats();

// The entry a file of `kind` falls back to when only its kind is known (a
// recording recovered after a crash): the first of that kind. Null for WAV,
// WMA and unknown kinds.
const OpenFormat* FirstOpenFormatOfKind(int kind);

} // namespace korvo
