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

// The "Rec" caption is red on every faceplate: the deep red where the
// scheme's captions are dark (a light faceplate), a light red where they are
// light (a dark faceplate), so it reads as well as the other captions.
inline Colorref RecCaptionColorref(int scheme)
{
    constexpr Colorref kDeepRed = 0x0000B4;  // RGB(180, 0, 0)
    constexpr Colorref kLightRed = 0x7070FF; // RGB(255, 112, 112)
    const Colorref ink = CaptionColorref(scheme);
    const int brightness = static_cast<int>((ink & 0xFF) + ((ink >> 8) & 0xFF) + ((ink >> 16) & 0xFF));
    return brightness > 3 * 128 ? kLightRed : kDeepRed;
}

} // namespace korvo
