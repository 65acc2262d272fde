/*
 * Works out where windows stand, as plain rectangle arithmetic, and applies it in DockUnder.
 * Positions are on the screen for a top level and relative to the owner for a child.
 */
#include "ui/skin/WindowDock.h"

#include "ui/skin/SkinnedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korvo::WindowDock {
namespace {

bool Overlap(const WindowRect& a, const WindowRect& b)
{
    // Rectangles that only touch at an edge do not overlap, nor does an empty one.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

QPoint RestoredTopLeft(const WindowRect& saved, const WindowRect& workArea)
{
    const WindowRect inner{workArea.left + kMargin, workArea.top + kMargin, workArea.right - kMargin,
                           workArea.bottom - kMargin};
    return Overlap(saved, inner) ? QPoint(saved.left, saved.top) : kFallback;
}

QPoint DockedTopLeft(const QRect& owner, QSize docked)
{
    // An owner at left 100, 400 wide, puts a 300 wide window at 150. Top plus height is used
    // because QRect::bottom() is one pixel less.
    return {owner.left() + (owner.width() - docked.width()) / 2, owner.top() + owner.height()};
}

QPoint BesideTopLeft(const QRect& face)
{
    return {face.left() + face.width(), face.top()};
}

void DockUnder(QWidget& docked, const QWidget& owner)
{
    if (docked.isWindow()) {
        docked.move(DockedTopLeft(owner.geometry(), docked.size()));
    } else {
        const auto* skinned = qobject_cast<const CSkinnedWindow*>(&owner);
        const QPoint corner = DockedTopLeft(skinned ? skinned->FaceRect() : owner.rect(), docked.size());
        // A part wider than the face would get a negative x and be cut off by the surface's edge.
        docked.move(std::max(corner.x(), 0), corner.y());
    }
    docked.raise();
}

WindowRect PrimaryWorkArea()
{
    QRect work(0, 0, 1280, 1024);
    if (const QScreen* display = QGuiApplication::primaryScreen())
        work = display->availableGeometry();
    return {work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
}

} // namespace korvo::WindowDock
