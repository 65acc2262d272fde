#pragma once

#include "settings/WindowRect.h"

namespace korvo {

struct WindowOrigin {
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowOrigin&, const WindowOrigin&) = default;
};

// Where the main window opens: at its saved place when that overlaps the
// work area shrunk by 50 pixels on every side, else at (20, 20), so a
// window saved on a screen that is gone comes back into view.
WindowOrigin PlaceMainWindow(const WindowRect& saved, const WindowRect& workArea);

// A window's size from its background picture and scale factors, each
// product truncated toward zero.
int ScaledLength(int pixels, double factor);

} // namespace korvo
