/*
 * Lays out a panel's items as pure geometry: an optional side box at the origin, then the
 * remaining items in lines that wrap by units of keepWithNext-chained items. PlacePanel compares
 * the room beside the side box with leastFlowWidth to put the flow beside or below it. placeFlow
 * then fills the lines and shares leftover width among the expanding items. PanelNaturalWidth and
 * PanelLeastWidth give the preferred and least widths from the same items.
 */
#include "analyzer/browse/panel_flow.h"

#include <algorithm>

namespace {

// Items that wrap as one: [first, last].
struct Unit {
  int first;
  int last;
};

QList<Unit> unitsOf(const QList<PanelItem>& items, int from) {
  QList<Unit> units;
  for (int i = from; i < items.size(); ++i) {
    Unit u{i, i};
    while (items[u.last].keepWithNext && u.last + 1 < items.size()) ++u.last;
    units << u;
    i = u.last;
  }
  return units;
}

int itemWidth(const PanelItem& item, bool least) {
  // The least width of an expanding item is its minWidth (a negative one taken as 0), but never
  // more than its natural width.
  return least && item.expand ? std::min(item.size.width(), std::max(item.minWidth, 0)) : item.size.width();
}

int unitWidth(const QList<PanelItem>& items, const Unit& u, int hSpace, bool least) {
  int w = 0;
  for (int i = u.first; i <= u.last; ++i) w += itemWidth(items[i], least) + (i > u.first ? hSpace : 0);
  return w;
}

// Only index 0 can be a side box; the flow starts after it.
int firstFlowItem(const QList<PanelItem>& items) { return !items.isEmpty() && items[0].side ? 1 : 0; }

// Lines of the flow, placed from (x0, y0) within `width`; returns the bottom.
int placeFlow(const QList<PanelItem>& items, int from, int x0, int y0, int width, int hSpace, int vSpace,
              QList<QRect>& rects) {
  const QList<Unit> units = unitsOf(items, from);
  int y = y0;
  int bottom = y0;
  int u = 0;
  while (u < units.size()) {
    // The units of this line.
    int end = u;
    int used = 0;
    while (end < units.size()) {
      const int w = unitWidth(items, units[end], hSpace, false);
      // The first unit of a line is always taken, even when wider than the room, so every line
      // holds at least one unit and the loop always advances.
      const bool breaks = end > u && (items[units[end].first].newLine || used + hSpace + w > width);
      if (breaks) break;
      used += (end > u ? hSpace : 0) + w;
      ++end;
    }
    const int first = units[u].first;
    const int last = units[end - 1].last;
    int lineHeight = 0;
    for (int i = first; i <= last; ++i) lineHeight = std::max(lineHeight, items[i].size.height());
    // Widths: the room left goes to the expanding items; a line too wide for the room
    // (one unit alone) takes it back from them, down to their least width.
    QList<int> widths;
    int expanding = 0;
    for (int i = first; i <= last; ++i) {
      widths << items[i].size.width();
      if (items[i].expand) ++expanding;
    }
    int extra = width - used;
    for (int i = first; i <= last && expanding > 0 && extra != 0; ++i) {
      if (!items[i].expand) continue;
      int& w = widths[i - first];
      // Each expanding item gets an even share of what remains, and the last one takes the
      // remainder: 10 extra over 3 items gives 3, 3, 4. When extra is negative, an item shrinks
      // but never below the smaller of its width and its minWidth.
      const int share = extra / expanding;
      const int next = std::max(w + share, std::min(w, items[i].minWidth));
      extra -= next - w;
      w = next;
      --expanding;
    }
    int x = x0;
    for (int i = first; i <= last; ++i) {
      const int w = widths[i - first];
      const int h = items[i].size.height();
      // Items shorter than the line are centred vertically within it.
      rects[i] = QRect(x, y + (lineHeight - h) / 2, w, h);
      x += w + hSpace;
    }
    bottom = y + lineHeight;
    y = bottom + vSpace;
    u = end;
  }
  return bottom;
}

int leastFlowWidth(const QList<PanelItem>& items, int hSpace) {
  int w = 0;
  for (const Unit& u : unitsOf(items, firstFlowItem(items))) w = std::max(w, unitWidth(items, u, hSpace, true));
  return w;
}

}  // namespace

PanelPlacement PlacePanel(const QList<PanelItem>& items, int width, int hSpace, int vSpace) {
  PanelPlacement p;
  p.rects.resize(items.size());
  if (items.isEmpty()) return p;
  const int from = firstFlowItem(items);
  int x0 = 0;
  int y0 = 0;
  int sideBottom = 0;
  if (from == 1) {
    const QSize side = items[0].size;
    p.rects[0] = QRect(QPoint(0, 0), side);
    sideBottom = side.height();
    // Beside the lines while they still have room; above them when they would be cut.
    if (width - side.width() - hSpace >= leastFlowWidth(items, hSpace))
      x0 = side.width() + hSpace;
    else
      y0 = side.height() + vSpace;
  }
  int bottom = sideBottom;
  // The side box's bottom counts as well, so a tall side box beside short lines still sets the
  // panel's height.
  if (from < items.size()) bottom = std::max(bottom, placeFlow(items, from, x0, y0, width - x0, hSpace, vSpace, p.rects));
  p.height = bottom;
  return p;
}

int PanelNaturalWidth(const QList<PanelItem>& items, int hSpace) {
  const int from = firstFlowItem(items);
  int widest = 0;
  int line = 0;
  for (int i = from; i < items.size(); ++i) {
    if (i > from && items[i].newLine) {
      widest = std::max(widest, line);
      line = 0;
    }
    line += (line > 0 ? hSpace : 0) + items[i].size.width();
  }
  widest = std::max(widest, line);
  // The side box adds its own width and one gap before the widest flow line, or only its own width
  // when no other item shows.
  if (from == 1) widest = items[0].size.width() + (widest > 0 ? hSpace + widest : 0);
  return widest;
}

int PanelLeastWidth(const QList<PanelItem>& items, int hSpace) {
  const int side = !items.isEmpty() && items[0].side ? items[0].size.width() : 0;
  return std::max(side, leastFlowWidth(items, hSpace));
}
