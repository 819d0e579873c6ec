/*
 * Keeps a window of at most capacity_ rows inside total_ rows, and clamps first_ after every
 * change so the window never runs past the end. placeFor() chooses a start for the rows being
 * shown, and moveTo() applies it.
 */
#include "analyzer/browse/row_window.h"

#include <algorithm>

// A capacity of at least 1 keeps size() and the clamp bounds meaningful even for a zero or
// negative argument.
RowWindow::RowWindow(qint64 capacity) : capacity_(std::max<qint64>(1, capacity)) {}

void RowWindow::setCapacity(qint64 rows) {
  capacity_ = std::max<qint64>(1, rows);
  first_ = clampFirst(first_);
}

void RowWindow::setTotal(qint64 rows) {
  total_ = std::max<qint64>(0, rows);
  first_ = clampFirst(first_);
}

qint64 RowWindow::clampFirst(qint64 first) const {
  // With total 2,500,000 and capacity 1,000,000, the start stays within 0..1,500,000. When total ≤
  // capacity, the upper bound is 0.
  return std::clamp<qint64>(first, 0, std::max<qint64>(0, total_ - capacity_));
}

qint64 RowWindow::placeFor(qint64 top, qint64 span) const {
  // An unwindowed result always starts at row 0.
  if (!windowed()) return 0;
  span = std::max<qint64>(1, span);
  top = std::clamp<qint64>(top, 0, std::max<qint64>(0, total_ - 1));
  const qint64 end = first_ + size();
  // Room above is needed only where rows lie above the window, likewise below.
  const bool roomAbove = first_ == 0 || top - first_ >= margin();
  const bool roomBelow = end == total_ || end - (top + span) >= margin();
  if (top >= first_ && top + span <= end && roomAbove && roomBelow) return first_;
  // This centres the span: top 1,200,000, span 40 and capacity 1,000,000 give 1,200,020 − 500,000
  // = 700,020, then clamped.
  return clampFirst(top + span / 2 - capacity_ / 2);
}

bool RowWindow::moveTo(qint64 first) {
  first = clampFirst(first);
  if (first == first_) return false;
  first_ = first;
  return true;
}
