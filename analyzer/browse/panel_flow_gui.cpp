/*
 * A QLayout that owns its QLayoutItems and, on each size query or geometry change, rebuilds the
 * PanelItem list from the visible items and hands it to PlacePanel. sizeHint and minimumSize pair
 * the natural or least width with the height from heightForWidth. setGeometry places each visible
 * item at the rect PlacePanel returns for it, offset by the margins.
 */
#include "analyzer/browse/panel_flow_gui.h"

#include <QWidget>

PanelFlowLayout::PanelFlowLayout(QWidget* parent) : QLayout(parent) {}

PanelFlowLayout::~PanelFlowLayout() {
  // The layout owns its items; deleting a QWidgetItem leaves its widget alone.
  for (Entry& e : items_) delete e.item;
}

void PanelFlowLayout::add(QWidget* widget, int flags, int width) {
  PanelItem how;
  // Only the width is kept, as a floor; the height is read from the widget each time current()
  // runs.
  how.size = QSize(width, 0);
  how.side = flags & Side;
  how.newLine = flags & NewLine;
  how.keepWithNext = flags & KeepWithNext;
  how.expand = flags & Expand;
  addChildWidget(widget);
  items_.push_back({new QWidgetItem(widget), how});
  invalidate();
}

void PanelFlowLayout::setSpacings(int horizontal, int vertical) {
  hSpace_ = horizontal;
  vSpace_ = vertical;
  invalidate();
}

void PanelFlowLayout::addItem(QLayoutItem* item) {
  // Items added through QLayout carry default PanelItem flags, so they flow inline with no wrap
  // rule.
  items_.push_back({item, PanelItem{}});
  invalidate();
}

QLayoutItem* PanelFlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[std::size_t(index)].item : nullptr;
}

QLayoutItem* PanelFlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)].item;
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

QList<PanelItem> PanelFlowLayout::current(std::vector<QLayoutItem*>* shown) const {
  QList<PanelItem> list;
  for (const Entry& e : items_) {
    if (e.item->isEmpty()) continue;  // a hidden control takes no room
    PanelItem p = e.how;
    // The size given with the item is a floor: a box may want more room than it asks for.
    p.size = e.item->sizeHint().expandedTo(e.item->minimumSize()).expandedTo(QSize(e.how.size.width(), 0));
    if (p.expand) p.minWidth = std::max(p.minWidth, e.item->minimumSize().width());
    // Side holds only while the list is still empty, so only the first shown item can be a side
    // box.
    if (p.side && !list.isEmpty()) p.side = false;
    list << p;
    if (shown) shown->push_back(e.item);
  }
  return list;
}

QSize PanelFlowLayout::sizeHint() const {
  const QMargins m = margins();
  const int w = PanelNaturalWidth(current(), hSpace_) + m.left() + m.right();
  return {w, heightForWidth(w)};
}

QSize PanelFlowLayout::minimumSize() const {
  // The least height is that of the widest layout: a narrower window asks for more
  // through heightForWidth.
  const QMargins m = margins();
  const QList<PanelItem> items = current();
  return {PanelLeastWidth(items, hSpace_) + m.left() + m.right(),
          heightForWidth(PanelNaturalWidth(items, hSpace_) + m.left() + m.right())};
}

int PanelFlowLayout::heightForWidth(int width) const {
  const QMargins m = margins();
  return PlacePanel(current(), width - m.left() - m.right(), hSpace_, vSpace_).height + m.top() + m.bottom();
}

void PanelFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  std::vector<QLayoutItem*> shown;
  const QList<PanelItem> list = current(&shown);
  const QRect inner = rect.marginsRemoved(margins());
  const PanelPlacement p = PlacePanel(list, inner.width(), hSpace_, vSpace_);
  // shown and p.rects line up index by index, because current() pushes an item to both at the same
  // step.
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->setGeometry(p.rects[qsizetype(i)].translated(inner.topLeft()));
}
