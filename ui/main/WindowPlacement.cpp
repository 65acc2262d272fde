/*
 * Finds the main window's opening corner through WindowDock and scales pixel lengths.
 */
#include "ui/main/WindowPlacement.h"

#include "ui/skin/WindowDock.h"

namespace korvo {

WindowOrigin PlaceMainWindow(const WindowRect& saved, const WindowRect& workArea)
{
    const QPoint corner = WindowDock::RestoredTopLeft(saved, workArea);
    return {corner.x(), corner.y()};
}

int ScaledLength(int pixels, double factor)
{
    // 101 pixels at 1.5 give 151.
    return static_cast<int>(pixels * factor);
}

} // namespace korvo
