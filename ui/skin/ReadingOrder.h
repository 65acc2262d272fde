#pragma once

#include <QRect>
#include <cstddef>
#include <vector>

class QWidget;

namespace korvo {

// The order a sighted person reads controls laid out on a face: row by row
// from the top, left to right within a row. A control belongs to the row it
// overlaps vertically at its centre (the row begun by the topmost control
// not yet placed), so a slim button beside a taller list reads in the list's
// row. Returns indexes into `rects`.
std::vector<std::size_t> ReadingOrder(const std::vector<QRect>& rects);

// Makes Tab visit `controls` in reading order of their geometry (those that
// take no focus are left out by Qt's focus chain anyway).
void SetTabOrderByReading(const std::vector<QWidget*>& controls);

} // namespace korvo
