#pragma once

#include <QColor>
#include <cstdint>

namespace korvo {

// A colour as the settings and the window tables write it: 0x00BBGGRR
// (red in the lowest byte), so 0xF5DBB0 is red 176, green 219, blue 245.
using Colorref = std::uint32_t;

inline QColor ColorFromColorref(Colorref value)
{
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

// The pale dial blue the main window's dial, status line and lists share.
inline constexpr Colorref kDialColorref = 0xF5DBB0;

} // namespace korvo
