/*
 * Holds the fixed table of open formats and finds the first entry of a kind in it.
 */
#include "audio/OpenFormats.h"

namespace korvo {

const std::vector<OpenFormat>& OpenFormats()
{
    // Built once and never changed, so pointers into it stay valid. Order matters: the first Opus
    // entry, 64 kbps, is what a lookup by kind returns.
    static const std::vector<OpenFormat> formats = {
        {kFlacDescription, kFormatKindFlac, {0, 44100, 2}},
        {"Ogg Opus  64 kbps, 48 kHz, stereo", kFormatKindOpus, {64000, 48000, 2}},
        {"Ogg Opus  96 kbps, 48 kHz, stereo", kFormatKindOpus, {96000, 48000, 2}},
        {"Ogg Opus 128 kbps, 48 kHz, stereo", kFormatKindOpus, {128000, 48000, 2}},
        {"MP3 128 kbps, 44 kHz, stereo CBR", kFormatKindMp3, {128000, 44100, 2}},
        {"MP3 192 kbps, 44 kHz, stereo CBR", kFormatKindMp3, {192000, 44100, 2}},
    };
    return formats;
}

const OpenFormat* FirstOpenFormatOfKind(int kind)
{
    for (const OpenFormat& f : OpenFormats()) {
        if (f.kind == kind)
            return &f;
    }
    return nullptr;
}

} // namespace korvo
