#pragma once
// How every grid window's table looks and takes the mouse: read only, whole rows
// selected one at a time, one line a row, no row numbers, headings that take clicks.

#include <QHeaderView>
#include <QTableView>

namespace ui {

inline void setUpReadOnlyGrid(QTableView& grid) {
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setWordWrap(false);
  grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
  grid.verticalHeader()->hide();
  grid.horizontalHeader()->setSectionsClickable(true);
}

}  // namespace ui
