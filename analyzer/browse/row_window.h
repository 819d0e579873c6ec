#pragma once
// Which rows of a very long result a grid holds at a time. A table view keeps some state
// for every row it is told of, so above `capacity()` rows it is told of a window of that
// many rows only; the window moves as the user scrolls, and everything else speaks in
// absolute row numbers, which this class maps to and from the rows of the window.

#include <QtGlobal>

class RowWindow {
 public:
  // Rows a grid holds at most: its per-row state stays a few MiB whatever the result.
  static constexpr qint64 kDefaultCapacity = 1000000;

  explicit RowWindow(qint64 capacity = kDefaultCapacity);

  void setCapacity(qint64 rows);
  qint64 capacity() const { return capacity_; }
  // The result's row count; the window stays where it is as rows come in.
  void setTotal(qint64 rows);
  qint64 total() const { return total_; }

  qint64 first() const { return first_; }
  qint64 size() const { return qMin(total_, capacity_); }
  // Whether the result is longer than the window.
  bool windowed() const { return total_ > capacity_; }
  bool contains(qint64 row) const { return row >= first_ && row < first_ + size(); }
  qint64 toAbsolute(qint64 local) const { return first_ + local; }
  // The window's row for an absolute row, or -1 when it lies outside.
  qint64 toLocal(qint64 row) const { return contains(row) ? row - first_ : -1; }

  // Where the window should start so the `span` rows from `top` show with room to scroll
  // on either side: the current start while they do, else one that centres them.
  qint64 placeFor(qint64 top, qint64 span) const;
  // Moves the window's start (clamped to the result); true when it moved.
  bool moveTo(qint64 first);
  qint64 clampFirst(qint64 first) const;

 private:
  qint64 margin() const { return capacity_ / 4; }

  qint64 capacity_;
  qint64 total_ = 0;
  qint64 first_ = 0;
};
