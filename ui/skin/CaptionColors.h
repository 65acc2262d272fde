#pragma once

#include "ui/skin/Colorref.h"

namespace korvo {

// The ink of the small captions engraved in each colour scheme's faceplate
// (Blue, Red, Silver, Black, Pink, Turquois), as COLORREF values; Blue's for
// an unknown scheme.
inline Colorref CaptionColorref(int scheme)
{
    constexpr Colorref kInks[6] = {0xF8F0E8, 0xE8E8F8, 0x2B2724, 0xD8D8D8, 0xF6F0FF, 0xF9FAE8};
    return scheme >= 0 && scheme < 6 ? kInks[scheme] : kInks[0];
}

// The small plate each caption is engraved on: half the faceplate's base
// tone under light ink, a pale plate under Silver's dark ink. On a mid-tone
// faceplate no ink reads well against the whole of its gradient; on the
// plate every caption has at least the 4.5:1 contrast of readable text.
inline Colorref CaptionPlateColorref(int scheme)
{
    constexpr Colorref kPlates[6] = {0x452E17, 0x171745, 0xE9E6E4, 0x100E0E, 0x3F2B58, 0x3C3D0F};
    return scheme >= 0 && scheme < 6 ? kPlates[scheme] : kPlates[0];
}

// The "Rec" caption is red on every faceplate: the deep red where the
// scheme's captions are dark (a pale plate), a light red where they are
// light (a dark plate), so it reads as well as the other captions.
inline Colorref RecCaptionColorref(int scheme)
{
    constexpr Colorref kDeepRed = 0x0000B4;  // RGB(180, 0, 0)
    constexpr Colorref kLightRed = 0x9696FF; // RGB(255, 150, 150)
    const Colorref ink = CaptionColorref(scheme);
    const int brightness = static_cast<int>((ink & 0xFF) + ((ink >> 8) & 0xFF) + ((ink >> 16) & 0xFF));
    return brightness > 3 * 128 ? kLightRed : kDeepRed;
}

} // namespace korvo
