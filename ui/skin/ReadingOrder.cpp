/*
 * Groups control rectangles into rows, flattens the rows into one sequence of indexes and links
 * the widgets' tab order along it.
 */
#include "ui/skin/ReadingOrder.h"

#include <QWidget>
#include <algorithm>
#include <numeric>

namespace korvo {

std::vector<std::size_t> ReadingOrder(const std::vector<QRect>& rects)
{
    std::vector<std::size_t> byTop(rects.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](std::size_t a, std::size_t b) { return rects[a].top() < rects[b].top(); });

    std::vector<std::size_t> order;
    std::vector<bool> placed(rects.size(), false);
    for (std::size_t first : byTop) {
        if (placed[first])
            continue;
        // bottom() is top + height - 1, so a control at top 10 with height 20 opens a row covering
        // 10 to 29. One of the same height at top 15 has its centre at 24 and joins; one at top 25
        // has its centre at 34 and waits for a later row.
        const QRect row = rects[first];
        std::vector<std::size_t> members;
        for (std::size_t i : byTop) {
            const int centreY = rects[i].center().y();
            if (!placed[i] && centreY >= row.top() && centreY <= row.bottom())
                members.push_back(i);
        }
        if (members.empty()) // a rectangle of no height still gets its place
            members.push_back(first);
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return rects[a].left() < rects[b].left(); });
        for (std::size_t i : members) {
            placed[i] = true;
            order.push_back(i);
        }
    }
    return order;
}

void SetTabOrderByReading(const std::vector<QWidget*>& controls)
{
    std::vector<QRect> rects;
    rects.reserve(controls.size());
    // geometry() is relative to the parent, so the controls need a common parent for their
    // rectangles to be comparable.
    for (const QWidget* control : controls)
        rects.push_back(control->geometry());
    const std::vector<std::size_t> order = ReadingOrder(rects);
    // Each call links one neighbouring pair; starting at 1 means an empty or single-entry list
    // links nothing.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(controls[order[i - 1]], controls[order[i]]);
}

} // namespace korvo
