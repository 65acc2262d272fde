#pragma once

#include "settings/WindowRect.h"

namespace korvo {

struct WindowOrigin {
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowOrigin&, const WindowOrigin&) = default;
};

// Where the main window opens: at its saved place, by the rule of a window
// the user places (WindowDock), so a window saved on a screen that is gone
// comes back into view.
WindowOrigin PlaceMainWindow(const WindowRect& saved, const WindowRect& workArea);

// A window's size from its background picture and scale factors, each
// product truncated toward zero.
int ScaledLength(int pixels, double factor);

} // namespace korvo
