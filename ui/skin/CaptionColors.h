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

} // namespace korvo
