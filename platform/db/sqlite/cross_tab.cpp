// Cross tabs from the grouped query, folded by the shared pivot.

#include "platform/db/sqlite/sets.h"

namespace db::detail {

std::unique_ptr<RecordSet> openCrossTab(const ConnectionPtr& conn, const dialect::CrossTab& ct, const QString& source,
                                        RecordSetKind kind) {
  // A scan plan exists only when planScan() succeeded; otherwise the grouped query is run and
  // folded.
  if (!ct.scanSql.isEmpty()) return scanCrossTab(conn, ct, source, kind);
  Stmt stmt = prepare(conn->db, ct.groupedSql, QStringLiteral("クロス集計を実行できません"));
  sqlite3_stmt* s = stmt.get();
  const int columns = sqlite3_column_count(s);
  // crossTab() selects items, then keys, then the pivot, then the cell, so the pivot sits just
  // after the items and keys.
  const int pivotCol = int(ct.itemNames.size()) + ct.keyCount;
  // Each call copies one whole row; it returns false at the end and throws on any step error.
  const auto next = [&](QVector<QVariant>& row) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) raise(conn->db, rc, QStringLiteral("クロス集計を実行できません"));
    row.resize(columns);
    for (int c = 0; c < columns; ++c) row[c] = rawValue(s, c);
    return true;
  };
  QVector<std::optional<FieldType>> declared;
  for (int c = 0; c < columns; ++c) declared << typeFromDeclared(sqlite3_column_decltype(s, c));
  // value() gives nullopt when the pivot index is past the columns, which counts as not a date.
  const bool pivotIsDate = declared.value(pivotCol) == FieldType::DateTime;
  CrossTabShape shape{ct.itemNames, ct.itemCombine, ct.keyCount, ct.orderClause};
  return foldCrossTab(shape, next, pivotIsDate, declared, source, kind, reopenOn(conn));
}

}  // namespace db::detail
