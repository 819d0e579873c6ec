#pragma once
// The SQLite engine's result sets, shared by the files that build them.

#include "platform/db/dialect.h"
#include "platform/db/memory_set.h"
#include "platform/db/sqlite/sqlite_util.h"
#include "platform/db/sqlite/translate.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace db::detail {

// A counted cross tab: row headings, then only the non-empty cells, row after row, each
// a pivot column and its count. A value is made when it is asked for.
class CountPivotData : public MemoryData {
 public:
  int headCount = 0;
  std::vector<QVector<QVariant>> heads;
  std::vector<std::size_t> begin;  // cells of row r: [begin[r], begin[r + 1])
  std::vector<std::uint32_t> columns;
  std::vector<std::uint32_t> counts;
  int rows() const override { return int(heads.size()); }
  QVariant raw(int row, int column) const override {
    if (column < headCount) return heads[std::size_t(row)][column];
    const auto first = columns.begin() + std::ptrdiff_t(begin[std::size_t(row)]);
    const auto last = columns.begin() + std::ptrdiff_t(begin[std::size_t(row) + 1]);
    const auto it = std::lower_bound(first, last, std::uint32_t(column - headCount));
    if (it == last || *it != std::uint32_t(column - headCount)) return {};
    return QVariant(qint64(counts[std::size_t(it - columns.begin())]));
  }
};

// A memory set that sorts by an expression by running its query again on `conn`.
MemorySet::Reopen reopenOn(const ConnectionPtr& conn);

// The types of `count` result columns from `firstColumn` on: as declared, else as the
// first non-null value suggests.
QVector<FieldType> columnTypes(sqlite3_stmt* s, const MemoryData& data, int firstColumn, int count);
// Reads every row of `stmt` into a memory set.
std::unique_ptr<RecordSet> readWhole(const ConnectionPtr& conn, Stmt stmt, const QString& source, RecordSetKind kind);

// A cross tab: counted in one pass when the plan allows it (scanCrossTab), else from the
// grouped query.
std::unique_ptr<RecordSet> openCrossTab(const ConnectionPtr& conn, const dialect::CrossTab& ct, const QString& source,
                                        RecordSetKind kind);
std::unique_ptr<RecordSet> scanCrossTab(const ConnectionPtr& conn, const dialect::CrossTab& ct, const QString& source,
                                        RecordSetKind kind);

// A key set over the one-table query `q`; throws DbError when the source has no rowids.
std::unique_ptr<RecordSet> openKeySet(const ConnectionPtr& conn, const dialect::SelectParts& q, const QString& source,
                                      const QString& baseQuery, RecordSetKind kind);

}  // namespace db::detail
