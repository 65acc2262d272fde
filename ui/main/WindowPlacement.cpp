#include "ui/main/WindowPlacement.h"

#include <algorithm>

namespace korvo {
namespace {

constexpr int kMargin = 50;
constexpr WindowOrigin kFallback{20, 20};

bool Overlap(const WindowRect& a, const WindowRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

WindowOrigin PlaceMainWindow(const WindowRect& saved, const WindowRect& workArea)
{
    const WindowRect inner{workArea.left + kMargin, workArea.top + kMargin, workArea.right - kMargin,
                           workArea.bottom - kMargin};
    if (!Overlap(saved, inner))
        return kFallback;
    return {saved.left, saved.top};
}

int ScaledLength(int pixels, double factor)
{
    return static_cast<int>(pixels * factor);
}

} // namespace korvo
