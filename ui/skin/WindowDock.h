#pragma once

#include "settings/WindowRect.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace korvo {

// Where the skinned windows stand. Two kinds, one rule each:
// - a window the user places (the main window, the drawers) opens where it
//   was left, unless that place no longer overlaps the work area shrunk by
//   50 pixels on every side (a screen that is gone): then at (20, 20);
// - a docked window (the time-shift panel, the equaliser panel) has no place
//   of its own: it hangs centred under its owner, raised above it, and is
//   docked again after every move of the owner.
// Where the desktop does not let the program place windows (Wayland), the
// docked window and the drawers are parts of the owner's surface instead
// (CSkinnedWindow::CreateSkinned makes them so): their places are then
// relative to the owner's face, and the compositor moves them with it.
namespace WindowDock {

inline constexpr int kMargin = 50;
inline constexpr QPoint kFallback{20, 20};

// The top left of a window the user places, from its stored rectangle.
QPoint RestoredTopLeft(const WindowRect& saved, const WindowRect& workArea);

// The top left of a window of `docked` size under an owner at `owner`.
QPoint DockedTopLeft(const QRect& owner, QSize docked);

// The top left of a drawer attached beside an owner's face at `face`: to
// its right, top edges level.
QPoint BesideTopLeft(const QRect& face);

// Moves `docked` under `owner` and raises it. A docked window that is part
// of its owner's surface hangs under the owner's face, never left of the
// surface's edge.
void DockUnder(QWidget& docked, const QWidget& owner);

// The primary screen's work area; a 1280 x 1024 screen when there is none.
WindowRect PrimaryWorkArea();

} // namespace WindowDock
} // namespace korvo
