/*
 * Free functions behind the list grid: navigation keys map to row counts to scroll. The column
 * names are read once from the WWW field definitions. A field item list becomes per-column flags,
 * which ColumnShown reads.
 */
#include "analyzer/browse/list_grid.h"

#include "analyzer/store/log_store.h"

#include <algorithm>

std::optional<int> GridKeyScroll(int key, int rowsInView) {
  switch (key) {
    // A page scroll moves two rows fewer than the view holds, so two rows stay in sight across the
    // jump: with 20 rows in view, Page Down scrolls 18.
    case Qt::Key_PageUp: return -(rowsInView - 2);
    case Qt::Key_PageDown: return rowsInView - 2;
    case Qt::Key_Up: return -1;
    case Qt::Key_Down: return 1;
    case Qt::Key_Left:
    case Qt::Key_Right: return 0;
  }
  return std::nullopt;
}

const QStringList& LogColumnNames() {
  static const QStringList names = [] {
    QStringList out;
    for (const db::FieldDef& f : store::wwwFields()) out << f.name;
    return out;
  }();
  return names;
}

std::array<int, kLogColumnCount> BuildFieldFlags(const QString& fieldItemList) {
  std::array<int, kLogColumnCount> flags{};
  const QStringList& names = LogColumnNames();
  for (int i = 0; i < kLogColumnCount; ++i)
    flags[i] = fieldItemList.contains(names[i], Qt::CaseInsensitive) ? 1 : 0;
  return flags;
}

bool ColumnShown(bool selectedOnly, const std::array<int, kLogColumnCount>& flags, int kind,
                 int column) {
  if (!selectedOnly) return true;
  if (column >= 0 && column < kLogColumnCount && flags[column]) return true;
  return kind == ViewErrors && column == store::ColStatus;
}

int FilledLastWidth(int own, int othersWidth, int gridWidth) { return std::max(own, gridWidth - othersWidth); }
