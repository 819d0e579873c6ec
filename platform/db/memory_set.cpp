// Cross tabs folded from grouped rows: one row per (group, pivot value) becomes one row
// of row headings with sparse cells.

#include "platform/db/memory_set.h"

#include <map>

namespace db::detail {
namespace {

// Folds a later grouped row's item into the heading already kept: a null on either side yields the
// other; Count and Sum stay 64-bit integers only when both sides are (3 + 4 gives 7, 3 + 1.5 gives
// 4.5 as double); Min and Max keep the compareRaw winner; Key keeps the first.
QVariant combine(dialect::syntax::Combine how, const QVariant& a, const QVariant& b) {
  if (a.isNull()) return b;
  if (b.isNull()) return a;
  switch (how) {
    case dialect::syntax::Combine::Count:
    case dialect::syntax::Combine::Sum:
      if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() + b.toLongLong();
      return a.toDouble() + b.toDouble();
    case dialect::syntax::Combine::Min: return compareRaw(b, a) < 0 ? b : a;
    case dialect::syntax::Combine::Max: return compareRaw(b, a) > 0 ? b : a;
    case dialect::syntax::Combine::Key: break;
  }
  return a;
}

// Lets std::map key and walk pivot values in compareRaw order, so the map's iteration is already
// the ascending column order.
struct RawLess {
  bool operator()(const QVariant& a, const QVariant& b) const { return compareRaw(a, b) < 0; }
};

}  // namespace

void tooManyColumns() {
  throw DbError(QStringLiteral("クロス集計の列が多すぎます: 列になる値が %1 個を超えました。条件を絞って実行してください。")
                    .arg(kMaxCrossTabColumns));
}

// Per column: the declared type if any, else the type of the first non-null value down the rows,
// else Text when every value is null.
QVector<FieldType> columnTypes(const QVector<std::optional<FieldType>>& declared, const MemoryData& data,
                               int firstColumn, int count) {
  QVector<FieldType> types;
  for (int c = 0; c < count; ++c) {
    std::optional<FieldType> t = declared.value(firstColumn + c);
    for (int r = 0; !t && r < data.rows(); ++r) {
      const QVariant v = data.raw(r, firstColumn + c);
      if (!v.isNull()) t = typeFromValue(v);
    }
    types << t.value_or(FieldType::Text);
  }
  return types;
}

std::unique_ptr<RecordSet> foldCrossTab(const CrossTabShape& shape, const std::function<bool(QVector<QVariant>&)>& next,
                                        bool pivotIsDate, const QVector<std::optional<FieldType>>& declared,
                                        const QString& source, RecordSetKind kind, MemorySet::Reopen reopen) {
  // Each grouped row is laid out as items, group keys, pivot, cell value; with 2 items and 1 key
  // the pivot sits at 3 and the value at 4.
  const int items = shape.itemNames.size();
  const int pivotCol = items + shape.keyCount;
  const int valueCol = pivotCol + 1;

  auto data = std::make_shared<PivotData>();
  data->headCount = items;
  std::map<QVariant, int, RawLess> pivots;  // value -> id in order of appearance
  QVector<QVariant> lastKey, row;
  while (next(row)) {
    const QVector<QVariant> key = row.mid(items, shape.keyCount);
    // Rows must arrive grouped by key: a key that reappears after another group starts a second
    // heading row.
    if (data->data.empty() || key != lastKey) {
      PivotData::Row r;
      r.heads = row.mid(0, items);
      data->data.push_back(std::move(r));
      lastKey = key;
    } else {
      PivotData::Row& r = data->data.back();
      for (int c = 0; c < items; ++c)
        if (shape.itemCombine[c] != dialect::syntax::Combine::Key) r.heads[c] = combine(shape.itemCombine[c], r.heads[c], row[c]);
    }
    // Ids count first appearances; the column limit is checked only when a value is new, so
    // repeats never throw.
    const auto [it, added] = pivots.emplace(row[pivotCol], int(pivots.size()));
    if (added && pivots.size() > std::size_t(kMaxCrossTabColumns)) tooManyColumns();
    data->data.back().cells.push_back({it->second, row[valueCol]});
  }

  // Pivot columns in ascending order of their values.
  std::vector<int> columnOf(pivots.size());
  QStringList names = shape.itemNames;
  int col = 0;
  for (const auto& [value, id] : pivots) {
    // Maps each appearance id to its ascending position, e.g. pivots seen as "b" then "a" give
    // columnOf = {1, 0}.
    columnOf[id] = col++;
    if (value.isNull()) names << QStringLiteral("<>");
    else if (pivotIsDate) names << displayText(toValue(value, FieldType::DateTime), FieldType::DateTime);
    else names << displayText(value, typeFromValue(value));
  }
  // The first non-null cell decides the type of every pivot column; Long when all cells are null.
  FieldType cellType = FieldType::Long;
  bool cellTypeKnown = false;
  for (PivotData::Row& r : data->data) {
    for (auto& cell : r.cells) {
      // Cells are renumbered to final columns and sorted so PivotData::raw can binary-search them.
      cell.first = columnOf[cell.first];
      if (!cellTypeKnown && !cell.second.isNull()) {
        cellType = typeFromValue(cell.second);
        cellTypeKnown = true;
      }
    }
    std::sort(r.cells.begin(), r.cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  QVector<FieldType> types = columnTypes(declared, *data, 0, items);
  for (std::size_t i = 0; i < pivots.size(); ++i) types << cellType;

  auto set = std::make_unique<MemorySet>(std::move(data), names, types, kind, source, std::move(reopen));
  // The requested order is applied by sorting the in-memory rows.
  if (!shape.orderClause.isEmpty()) return set->resorted(shape.orderClause);
  return set;
}

}  // namespace db::detail
