// Cross tabs from the grouped query: one row per (group, pivot value), folded into rows
// of row headings and sparse cells.

#include "platform/db/sqlite/sets.h"

#include <map>

namespace db::detail {
namespace {

QVariant combine(dialect::Combine how, const QVariant& a, const QVariant& b) {
  if (a.isNull()) return b;
  if (b.isNull()) return a;
  switch (how) {
    case dialect::Combine::Count:
    case dialect::Combine::Sum:
      if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() + b.toLongLong();
      return a.toDouble() + b.toDouble();
    case dialect::Combine::Min: return compareRaw(b, a) < 0 ? b : a;
    case dialect::Combine::Max: return compareRaw(b, a) > 0 ? b : a;
    case dialect::Combine::Key: break;
  }
  return a;
}

struct RawLess {
  bool operator()(const QVariant& a, const QVariant& b) const { return compareRaw(a, b) < 0; }
};

}  // namespace

void tooManyColumns() {
  throw DbError(QStringLiteral("クロス集計の列が多すぎます: 列になる値が %1 個を超えました。条件を絞って実行してください。")
                    .arg(kMaxCrossTabColumns));
}

std::unique_ptr<RecordSet> openCrossTab(const ConnectionPtr& conn, const dialect::CrossTab& ct, const QString& source,
                                        RecordSetKind kind) {
  if (!ct.scanSql.isEmpty()) return scanCrossTab(conn, ct, source, kind);
  Stmt stmt = prepare(conn->db, ct.groupedSql, QStringLiteral("クロス集計を実行できません"));
  sqlite3_stmt* s = stmt.get();
  const int items = ct.itemNames.size();
  const int pivotCol = items + ct.keyCount;
  const int valueCol = pivotCol + 1;

  auto data = std::make_shared<PivotData>();
  data->headCount = items;
  std::map<QVariant, int, RawLess> pivots;  // value -> id in order of appearance
  QVector<QVariant> lastKey;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    QVector<QVariant> key;
    for (int c = items; c < pivotCol; ++c) key << rawValue(s, c);
    if (data->data.empty() || key != lastKey) {
      PivotData::Row row;
      for (int c = 0; c < items; ++c) row.heads << rawValue(s, c);
      data->data.push_back(std::move(row));
      lastKey = key;
    } else {
      PivotData::Row& row = data->data.back();
      for (int c = 0; c < items; ++c)
        if (ct.itemCombine[c] != dialect::Combine::Key)
          row.heads[c] = combine(ct.itemCombine[c], row.heads[c], rawValue(s, c));
    }
    const auto [it, added] = pivots.emplace(rawValue(s, pivotCol), int(pivots.size()));
    if (added && pivots.size() > std::size_t(kMaxCrossTabColumns)) tooManyColumns();
    data->data.back().cells.push_back({it->second, rawValue(s, valueCol)});
  }
  if (rc != SQLITE_DONE) raise(conn->db, rc, QStringLiteral("クロス集計を実行できません"));

  // Pivot columns in ascending order of their values.
  std::vector<int> columnOf(pivots.size());
  QStringList names = ct.itemNames;
  const bool pivotIsDate = typeFromDeclared(sqlite3_column_decltype(s, pivotCol)) == FieldType::DateTime;
  int col = 0;
  for (const auto& [value, id] : pivots) {
    columnOf[id] = col++;
    if (value.isNull()) names << QStringLiteral("<>");
    else if (pivotIsDate) names << displayText(toValue(value, FieldType::DateTime), FieldType::DateTime);
    else names << displayText(value, typeFromValue(value));
  }
  FieldType cellType = FieldType::Long;
  bool cellTypeKnown = false;
  for (PivotData::Row& row : data->data) {
    for (auto& cell : row.cells) {
      cell.first = columnOf[cell.first];
      if (!cellTypeKnown && !cell.second.isNull()) {
        cellType = typeFromValue(cell.second);
        cellTypeKnown = true;
      }
    }
    std::sort(row.cells.begin(), row.cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  QVector<FieldType> types = columnTypes(s, *data, 0, items);
  for (std::size_t i = 0; i < pivots.size(); ++i) types << cellType;

  auto set = std::make_unique<MemorySet>(std::move(data), names, types, kind, source, conn);
  if (!ct.orderClause.isEmpty()) return set->resorted(ct.orderClause);
  return set;
}

}  // namespace db::detail
