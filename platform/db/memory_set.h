#pragma once
// Result sets held in memory, shared by every engine: the cursor every kind has, rows
// read whole (plain results) and cross tabs folded from their grouped rows.

#include "platform/db/dialect.h"
#include "platform/db/dialect_syntax.h"
#include "platform/db/engine_detail.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace db::detail {

[[noreturn]] inline void noCurrentRow() { throw DbError(QStringLiteral("現在のレコードがありません。")); }

// Position handling shared by all kinds: cur_ < 0 is before the first row, cur_ >= count
// is after the last.
class CursorSet : public RecordSet {
 public:
  int fieldCount() const override { return names_.size(); }
  QString fieldName(int i) const override { return names_.value(i); }
  FieldType fieldType(int i) const override { return types_.value(i, FieldType::Text); }
  QString source() const override { return source_; }

  bool bof() const override { return cur_ < 0 || knownCount() == 0; }
  bool eof() const override { return knownCount() == 0 || (cur_ >= knownCount() && isComplete()); }
  std::int64_t position() const override { return cur_ >= 0 && cur_ < knownCount() ? cur_ : -1; }
  void moveFirst() override { cur_ = 0; }
  void moveNext() override {
    if (cur_ < knownCount()) ++cur_;
    if (cur_ >= knownCount() && !isComplete()) fetchMoreKeys(4096);
  }
  void movePrevious() override {
    if (cur_ >= 0) --cur_;
    if (cur_ >= knownCount()) cur_ = knownCount() - 1;
  }
  void moveLast() override {
    while (!isComplete()) fetchMoreKeys(1 << 16);
    cur_ = knownCount() - 1;
  }
  void moveTo(std::int64_t p) override {
    while (p >= knownCount() && !isComplete()) fetchMoreKeys(std::max<std::int64_t>(4096, p - knownCount() + 1));
    cur_ = std::clamp<std::int64_t>(p, -1, knownCount());
  }
  std::int64_t recordCount() override { return knownCount(); }

 protected:
  virtual std::int64_t knownCount() const = 0;
  void checkColumn(int i) const {
    if (i < 0 || i >= names_.size())
      throw DbError(QStringLiteral("列番号 %1 はこの結果にありません。").arg(i));
  }
  bool onRow() const { return cur_ >= 0 && cur_ < knownCount(); }

  QStringList names_;
  QVector<FieldType> types_;
  RecordSetKind kind_ = RecordSetKind::Snapshot;
  QString source_;
  std::int64_t cur_ = 0;
};

// ---- in memory --------------------------------------------------------------

class MemoryData {
 public:
  virtual ~MemoryData() = default;
  virtual int rows() const = 0;
  virtual QVariant raw(int row, int column) const = 0;
};

class DenseData : public MemoryData {
 public:
  int columns = 0;
  QVector<QVariant> cells;
  int rows() const override { return columns ? cells.size() / columns : 0; }
  QVariant raw(int row, int column) const override { return cells[row * columns + column]; }
};

// A cross tab: the row headings, then sparse cells (pivot column, value) sorted by column.
class PivotData : public MemoryData {
 public:
  struct Row {
    QVector<QVariant> heads;
    std::vector<std::pair<int, QVariant>> cells;
  };
  int headCount = 0;
  std::vector<Row> data;
  int rows() const override { return int(data.size()); }
  QVariant raw(int row, int column) const override {
    const Row& r = data[row];
    if (column < headCount) return r.heads[column];
    const int c = column - headCount;
    const auto it = std::lower_bound(r.cells.begin(), r.cells.end(), c,
                                     [](const auto& cell, int col) { return cell.first < col; });
    return it != r.cells.end() && it->first == c ? it->second : QVariant();
  }
};

class MemorySet : public CursorSet {
 public:
  // Runs a dialect query again (for a sort by an expression); may be empty.
  using Reopen = std::function<std::unique_ptr<RecordSet>(const QString& query, RecordSetKind kind)>;
  MemorySet(std::shared_ptr<const MemoryData> data, QStringList names, QVector<FieldType> types,
            RecordSetKind kind, QString source, Reopen reopen)
      : data_(std::move(data)), reopen_(std::move(reopen)) {
    names_ = std::move(names);
    types_ = std::move(types);
    kind_ = kind;
    source_ = std::move(source);
    order_.resize(data_->rows());
    std::iota(order_.begin(), order_.end(), 0);
  }

  QVariant value(int i) override {
    checkColumn(i);
    if (!onRow()) noCurrentRow();
    return toValue(data_->raw(order_[cur_], i), types_[i]);
  }

  // Sorts its own rows; the query is not run again.
  std::unique_ptr<RecordSet> resorted(const QString& clause) override {
    const auto keys = dialect::parseSortClause(clause);
    if (!keys) {
      if (reopen_ && !source_.isEmpty() && dynamic_cast<const DenseData*>(data_.get()))
        return reopen_(dialect::withOrderBy(source_, clause), kind_);
      throw DbError(QStringLiteral("並べ替えの指定 %1 が読めません。").arg(clause));
    }
    QVector<std::pair<int, bool>> by;
    for (const dialect::SortKey& k : *keys) {
      const int col = k.position > 0 ? k.position - 1 : sortColumn(k.name);
      if (col < 0 || col >= fieldCount())
        throw DbError(QStringLiteral("並べ替えの列 %1 がありません。").arg(k.position > 0 ? QString::number(k.position) : k.name));
      by.push_back({col, k.descending});
    }
    auto copy = std::make_unique<MemorySet>(data_, names_, types_, kind_, source_, reopen_);
    copy->order_ = order_;
    sortRows(copy->order_, by);
    return copy;
  }

  // A cross tab may hold columns whose names differ only in letter case (two URLs): the
  // column of exactly that name first.
  int sortColumn(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
      if (fieldName(i) == name) return i;
    return fieldIndex(name);
  }

  void sortRows(std::vector<int>& order, const QVector<std::pair<int, bool>>& by) const {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      for (const auto& [col, desc] : by) {
        const int c = compareRaw(data_->raw(a, col), data_->raw(b, col));
        if (c != 0) return desc ? c > 0 : c < 0;
      }
      return false;
    });
  }

 protected:
  std::int64_t knownCount() const override { return std::int64_t(order_.size()); }

 private:
  std::shared_ptr<const MemoryData> data_;
  Reopen reopen_;
  std::vector<int> order_;
};

// The types of `count` columns from `firstColumn` on: `declared` where it names one,
// else as the first non-null value suggests.
QVector<FieldType> columnTypes(const QVector<std::optional<FieldType>>& declared, const MemoryData& data,
                               int firstColumn, int count);

// What a cross tab needs to know of its grouped query (one row per group and pivot
// value: the row items, the group keys, the pivot value, the cell value).
struct CrossTabShape {
  QStringList itemNames;
  QVector<dialect::syntax::Combine> itemCombine;
  int keyCount = 0;
  QString orderClause;  // sorted in memory afterwards when not empty
};
// Folds grouped rows, read by `next` (false after the last), into a cross tab: one row per
// group with its pivot columns in ascending order of their values. `pivotIsDate` names
// date-time pivot columns as a grid shows them; `declared` gives the item columns' types
// where known. Fails when the columns would exceed kMaxCrossTabColumns.
std::unique_ptr<RecordSet> foldCrossTab(const CrossTabShape& shape, const std::function<bool(QVector<QVariant>&)>& next,
                                        bool pivotIsDate, const QVector<std::optional<FieldType>>& declared,
                                        const QString& source, RecordSetKind kind, MemorySet::Reopen reopen);
[[noreturn]] void tooManyColumns();

}  // namespace db::detail
