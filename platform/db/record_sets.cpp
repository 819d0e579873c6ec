// The three kinds of result set.
//
// Queries over one table (the views over WWW) become key sets: only the rowids are
// collected, in query order, and each row is read by rowid when it is shown. A dynaset
// collects its keys in chunks so a grid over millions of rows opens at once; a snapshot
// or table set collects them all when it opens. Everything else (grouped tallies,
// DISTINCT, cross tabs) is small and read whole into memory.

#include "platform/db/dialect.h"
#include "platform/db/sqlite_util.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <thread>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <numeric>
#include <vector>

namespace db::detail {
namespace {

[[noreturn]] void noCurrentRow() { throw DbError(QStringLiteral("現在のレコードがありません。")); }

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

class MemorySet : public CursorSet {
 public:
  MemorySet(std::shared_ptr<const MemoryData> data, QStringList names, QVector<FieldType> types,
            RecordSetKind kind, QString source, ConnectionPtr conn)
      : data_(std::move(data)), conn_(std::move(conn)) {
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
      if (conn_ && !source_.isEmpty() && dynamic_cast<const DenseData*>(data_.get()))
        return openSet(conn_, dialect::withOrderBy(source_, clause), kind_);
      throw DbError(QStringLiteral("並べ替えの指定 %1 が読めません。").arg(clause));
    }
    QVector<std::pair<int, bool>> by;
    for (const dialect::SortKey& k : *keys) {
      const int col = k.position > 0 ? k.position - 1 : sortColumn(k.name);
      if (col < 0 || col >= fieldCount())
        throw DbError(QStringLiteral("並べ替えの列 %1 がありません。").arg(k.position > 0 ? QString::number(k.position) : k.name));
      by.push_back({col, k.descending});
    }
    auto copy = std::make_unique<MemorySet>(data_, names_, types_, kind_, source_, conn_);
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
  ConnectionPtr conn_;
  std::vector<int> order_;
};

QVector<FieldType> columnTypes(sqlite3_stmt* s, const MemoryData& data, int firstColumn, int count) {
  QVector<FieldType> types;
  for (int c = 0; c < count; ++c) {
    std::optional<FieldType> t;
    if (s) t = typeFromDeclared(sqlite3_column_decltype(s, firstColumn + c));
    for (int r = 0; !t && r < data.rows(); ++r) {
      const QVariant v = data.raw(r, firstColumn + c);
      if (!v.isNull()) t = typeFromValue(v);
    }
    types << t.value_or(FieldType::Text);
  }
  return types;
}

std::unique_ptr<RecordSet> readWhole(const ConnectionPtr& conn, Stmt stmt, const QString& source, RecordSetKind kind) {
  sqlite3_stmt* s = stmt.get();
  auto data = std::make_shared<DenseData>();
  data->columns = sqlite3_column_count(s);
  QStringList names;
  for (int c = 0; c < data->columns; ++c) names << QString::fromUtf8(sqlite3_column_name(s, c));
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    for (int c = 0; c < data->columns; ++c) data->cells.push_back(rawValue(s, c));
  if (rc != SQLITE_DONE) raise(conn->db, rc, QStringLiteral("クエリを実行できません"));
  QVector<FieldType> types = columnTypes(s, *data, 0, data->columns);
  return std::make_unique<MemorySet>(std::move(data), names, types, kind, source, conn);
}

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

[[noreturn]] void tooManyColumns() {
  throw DbError(QStringLiteral("クロス集計の列が多すぎます: 列になる値が %1 個を超えました。条件を絞って実行してください。")
                    .arg(kMaxCrossTabColumns));
}

// Byte strings interned to dense ids: the row headings and the pivot values of a cross
// tab. Open addressing over an arena that never moves, so a lookup costs one hash and
// (nearly always) one comparison.
class Interner {
 public:
  // The id of `key`; `added` tells whether it was new.
  std::uint32_t intern(std::string_view key, bool* added) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t h = hash(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
      const std::uint32_t e = slots_[i];
      if (e == 0) {
        slots_[i] = std::uint32_t(entries_.size() + 1);
        entries_.push_back({store(key), h});
        *added = true;
        return std::uint32_t(entries_.size() - 1);
      }
      const Entry& en = entries_[e - 1];
      if (en.hash == h && en.key == key) {
        *added = false;
        return e - 1;
      }
    }
  }
  std::size_t size() const { return entries_.size(); }
  std::string_view key(std::uint32_t id) const { return entries_[id].key; }

 private:
  struct Entry {
    std::string_view key;
    std::uint64_t hash;
  };

  static std::uint64_t hash(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
      h ^= h >> 29;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
  }

  std::string_view store(std::string_view key) {
    if (arena_.empty() || used_ + key.size() > kArenaBlock) {
      arena_.push_back(std::make_unique<char[]>(std::max(kArenaBlock, key.size())));
      used_ = 0;
    }
    char* at = arena_.back().get() + used_;
    std::memcpy(at, key.data(), key.size());
    used_ += key.size();
    return {at, key.size()};
  }

  void grow() {
    std::vector<std::uint32_t> table(std::max<std::size_t>(64, slots_.size() * 2));
    const std::size_t mask = table.size() - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      std::size_t i = std::size_t(entries_[e].hash) & mask;
      while (table[i]) i = (i + 1) & mask;
      table[i] = std::uint32_t(e + 1);
    }
    slots_ = std::move(table);
  }

  static constexpr std::size_t kArenaBlock = 1 << 16;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<char[]>> arena_;
  std::size_t used_ = 0;
};

// The cells of one row heading while counting: pivot id + 1 in the high half, the count
// in the low half, open addressing. A cell holds at most 2^32 - 1 rows.
class RowCells {
 public:
  void add(std::uint32_t pivot, std::uint32_t counted) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    const std::uint64_t tag = std::uint64_t(pivot + 1) << 32;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot(pivot, mask);; i = (i + 1) & mask) {
      std::uint64_t& s = slots_[i];
      if ((s & kTagMask) == tag) {
        s += counted;
        return;
      }
      if (s == 0) {
        s = tag | std::uint64_t(counted);
        ++size_;
        return;
      }
    }
  }
  // Hands the cells out as (pivot id, count) and frees them.
  template <typename F>
  void drain(F&& f) {
    for (std::uint64_t s : slots_)
      if (s) f(std::uint32_t((s >> 32) - 1), std::uint32_t(s));
    slots_ = {};
    size_ = 0;
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ULL;
  static std::size_t slot(std::uint32_t pivot, std::size_t mask) {
    return std::size_t((std::uint64_t(pivot) * 0x9E3779B97F4A7C15ULL) >> 40) & mask;
  }
  void grow() {
    std::vector<std::uint64_t> table(std::max<std::size_t>(4, slots_.size() * 2));
    const std::size_t mask = table.size() - 1;
    for (std::uint64_t s : slots_) {
      if (!s) continue;
      std::size_t i = slot(std::uint32_t((s >> 32) - 1), mask);
      while (table[i]) i = (i + 1) & mask;
      table[i] = s;
    }
    slots_ = std::move(table);
  }
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

// Appends a value of a result column to `key` so that different values never give the
// same bytes: a type tag, then the value.
void appendKey(std::string& key, sqlite3_stmt* s, int c) {
  const int type = sqlite3_column_type(s, c);
  key.push_back(char(type));
  switch (type) {
    case SQLITE_INTEGER: {
      const std::int64_t v = sqlite3_column_int64(s, c);
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
      break;
    }
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(s, c);
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
      break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const char* p = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, c))
                                          : static_cast<const char*>(sqlite3_column_blob(s, c));
      const std::uint32_t n = std::uint32_t(sqlite3_column_bytes(s, c));
      key.append(reinterpret_cast<const char*>(&n), sizeof n);
      if (n) key.append(p, n);
      break;
    }
    default: break;
  }
}

// The bucket of a stored date-time text ("yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd"), as the
// translated pivot expression gives it; nullopt for any other value.
struct DateParts {
  int year, month, day, hour;
  QDate date;
};
std::optional<DateParts> storedDateParts(const char* p, int n) {
  auto digits = [&](int at, int count) {
    int v = 0;
    for (int i = at; i < at + count; ++i) {
      if (p[i] < '0' || p[i] > '9') return -1;
      v = v * 10 + (p[i] - '0');
    }
    return v;
  };
  if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-') return std::nullopt;
  DateParts d{digits(0, 4), digits(5, 2), digits(8, 2), 0, {}};
  if (d.year < 0 || d.month < 0 || d.day < 0) return std::nullopt;
  if (n == 19) {
    if (p[10] != ' ' || p[13] != ':' || p[16] != ':') return std::nullopt;
    d.hour = digits(11, 2);
    const int minute = digits(14, 2), second = digits(17, 2);
    if (d.hour < 0 || d.hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  }
  d.date = QDate(d.year, d.month, d.day);
  if (!d.date.isValid()) return std::nullopt;
  return d;
}

// What one pass over (part of) the rows found: row headings and pivot values by id, the
// cells of every row heading and its totals.
struct Tally {
  Interner rowIds, pivotIds;
  std::vector<QVector<QVariant>> rowKeys;
  std::vector<RowCells> cells;
  std::vector<std::int64_t> totals;  // per row heading: rows, then each counted column
  std::vector<QVariant> pivotValues;

  // Adds what `other` counted: its row headings and pivot values are looked up by their
  // bytes, its cells and totals added.
  void merge(Tally& other, int counts) {
    std::vector<std::uint32_t> pivotOf(other.pivotValues.size());
    for (std::size_t p = 0; p < pivotOf.size(); ++p) {
      bool added = false;
      pivotOf[p] = pivotIds.intern(other.pivotIds.key(std::uint32_t(p)), &added);
      if (added) {
        if (pivotIds.size() > std::size_t(kMaxCrossTabColumns)) tooManyColumns();
        pivotValues.push_back(other.pivotValues[p]);
      }
    }
    const std::size_t width = std::size_t(counts) + 1;
    for (std::size_t r = 0; r < other.rowKeys.size(); ++r) {
      bool added = false;
      const std::uint32_t row = rowIds.intern(other.rowIds.key(std::uint32_t(r)), &added);
      if (added) {
        rowKeys.push_back(std::move(other.rowKeys[r]));
        cells.emplace_back();
        totals.resize(totals.size() + width);
      }
      for (std::size_t k = 0; k < width; ++k) totals[row * width + k] += other.totals[r * width + k];
      other.cells[r].drain([&](std::uint32_t pivot, std::uint32_t count) { cells[row].add(pivotOf[pivot], count); });
    }
  }
};

// Tables with fewer rows are counted in one pass.
std::atomic<std::int64_t> splitRows{200000};

// Where a large table is cut in two for counting: the last rowid of the first half.
// nullopt when the rows are read in one pass: a small table, one core, a source that is
// not one table, a database without a file, or an open transaction (a second connection
// would not see its changes).
std::optional<std::int64_t> splitPoint(const ConnectionPtr& conn, const dialect::CrossTab& ct) {
  if (ct.scanRangeSql.isEmpty() || std::thread::hardware_concurrency() < 2 || !sqlite3_get_autocommit(conn->db))
    return std::nullopt;
  const char* file = sqlite3_db_filename(conn->db, "main");
  if (!file || !*file) return std::nullopt;
  sqlite3_stmt* raw = nullptr;
  const QByteArray sql = ct.rowRangeSql.toUtf8();
  if (sqlite3_prepare_v2(conn->db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return std::nullopt;  // a view or a table without rowids: one pass
  }
  Stmt range(raw);
  if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) != SQLITE_INTEGER) return std::nullopt;
  const std::int64_t lo = sqlite3_column_int64(raw, 0), hi = sqlite3_column_int64(raw, 1);
  if (hi / 2 - lo / 2 < splitRows / 2) return std::nullopt;
  return lo + (hi / 2 - lo / 2);
}

// A read-only connection of its own to `file`.
ConnectionPtr openReader(const QByteArray& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  auto c = std::make_shared<Connection>();
  c->db = raw;
  c->path = QString::fromUtf8(file);
  if (rc != SQLITE_OK) raise(raw, rc, QStringLiteral("クロス集計を実行できません"));
  registerFunctions(raw);
  return c;
}

// Counts the rows of the scan statement `s` into `tally`.
void countRows(Tally& tally, sqlite3* db, sqlite3_stmt* s, sqlite3_stmt* pivotStmt, const dialect::CrossTab& ct) {
  const QString context = QStringLiteral("クロス集計を実行できません");
  const int keys = ct.keyCount;
  const int pivotCol = keys;
  const int firstCount = keys + 1;
  const int counts = ct.countColumns;
  using Bucket = dialect::CrossTab::Bucket;
  Interner& rowIds = tally.rowIds;
  Interner& pivotIds = tally.pivotIds;
  auto& rowKeys = tally.rowKeys;
  auto& cells = tally.cells;
  auto& totals = tally.totals;
  auto& pivotValues = tally.pivotValues;
  std::string key, pivotKey;
  // Logs come in time order: the date of the previous row nearly always repeats.
  char lastDate[10] = {};
  std::uint32_t lastDatePivot = 0;
  bool haveLastDate = false;
  std::vector<std::int32_t> pivotOfInt;  // integer bucket -> pivot id + 1

  auto pivotIdOf = [&](std::string_view k, auto&& valueOf) {
    bool added = false;
    const std::uint32_t id = pivotIds.intern(k, &added);
    if (added) {
      if (pivotIds.size() > std::size_t(kMaxCrossTabColumns)) tooManyColumns();
      pivotValues.push_back(valueOf());
    }
    return id;
  };
  auto intPivot = [&](std::int64_t v) {
    if (v >= 0 && v < 10000) {
      if (pivotOfInt.empty()) pivotOfInt.assign(10000, 0);
      std::int32_t& known = pivotOfInt[std::size_t(v)];
      if (known) return std::uint32_t(known - 1);
    }
    pivotKey.assign(1, char(SQLITE_INTEGER));
    pivotKey.append(reinterpret_cast<const char*>(&v), sizeof v);
    const std::uint32_t id = pivotIdOf(pivotKey, [&] { return QVariant(qint64(v)); });
    if (v >= 0 && v < 10000) pivotOfInt[std::size_t(v)] = std::int32_t(id + 1);
    return id;
  };
  // Any value through the translated pivot expression.
  auto evaluatedPivot = [&]() {
    sqlite3_stmt* p = pivotStmt;
    sqlite3_reset(p);
    int rc = sqlite3_bind_value(p, 1, sqlite3_column_value(s, pivotCol));
    if (rc == SQLITE_OK) rc = sqlite3_step(p);
    if (rc != SQLITE_ROW) raise(db, rc, context);
    pivotKey.clear();
    appendKey(pivotKey, p, 0);
    const std::uint32_t id = pivotIdOf(pivotKey, [&] { return rawValue(p, 0); });
    sqlite3_reset(p);
    return id;
  };
  auto bucketPivot = [&]() -> std::uint32_t {
    if (sqlite3_column_type(s, pivotCol) != SQLITE_TEXT) return evaluatedPivot();
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, pivotCol));
    const int n = sqlite3_column_bytes(s, pivotCol);
    if (ct.bucket == Bucket::ShortDate && haveLastDate && (n == 10 || n == 19) && std::memcmp(p, lastDate, 10) == 0 &&
        (n == 10 || storedDateParts(p, n)))
      return lastDatePivot;
    const auto d = storedDateParts(p, n);
    if (!d) return evaluatedPivot();
    switch (ct.bucket) {
      case Bucket::Hour: return intPivot(d->hour);
      case Bucket::Weekday: return intPivot(d->date.dayOfWeek() % 7 + 1);
      case Bucket::Month: return intPivot(d->month);
      case Bucket::Quarter: return intPivot((d->month + 2) / 3);
      case Bucket::Year: return intPivot(d->year);
      case Bucket::Day: return intPivot(d->day);
      case Bucket::ShortDate: {
        char text[10];
        std::memcpy(text, p, 10);
        text[4] = text[7] = '/';
        // The bytes appendKey() gives the same text, so a value bucketed by SQLite meets it.
        const std::uint32_t length = 10;
        pivotKey.assign(1, char(SQLITE_TEXT));
        pivotKey.append(reinterpret_cast<const char*>(&length), sizeof length);
        pivotKey.append(text, 10);
        const std::uint32_t id = pivotIdOf(pivotKey, [&] { return QVariant(QString::fromLatin1(text, 10)); });
        std::memcpy(lastDate, p, 10);
        lastDatePivot = id;
        haveLastDate = true;
        return id;
      }
      case Bucket::None: break;
    }
    return evaluatedPivot();
  };

  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    key.clear();
    for (int c = 0; c < keys; ++c) appendKey(key, s, c);
    bool added = false;
    const std::uint32_t row = rowIds.intern(key, &added);
    if (added) {
      QVector<QVariant> values;
      values.reserve(keys);
      for (int c = 0; c < keys; ++c) values << rawValue(s, c);
      rowKeys.push_back(std::move(values));
      cells.emplace_back();
      totals.resize(totals.size() + std::size_t(counts) + 1);
    }
    std::uint32_t pivot;
    if (ct.bucket != Bucket::None) {
      pivot = bucketPivot();
    } else {
      pivotKey.clear();
      appendKey(pivotKey, s, pivotCol);
      pivot = pivotIdOf(pivotKey, [&] { return rawValue(s, pivotCol); });
    }
    // totals[row][0] counts rows (COUNT(*)), [1 + k] the non-null values of column k.
    std::int64_t* total = &totals[std::size_t(row) * std::size_t(counts + 1)];
    ++total[0];
    for (int k = 0; k < counts; ++k) total[k + 1] += sqlite3_column_type(s, firstCount + k) != SQLITE_NULL;
    cells[row].add(pivot, ct.cellCountColumn < 0 || sqlite3_column_type(s, ct.cellCountColumn) != SQLITE_NULL ? 1 : 0);
  }
  if (rc != SQLITE_DONE) raise(db, rc, context);
}


// Counts a cross tab of the common shape (dialect::CrossTab::scanSql) in one pass over
// its rows: every row heading and pivot value is interned, and each row heading keeps a
// small table of its non-empty cells. Nothing is sorted until the pass is over. A large
// table is read in two halves at once, the second on a connection of its own.
std::unique_ptr<RecordSet> scanCrossTab(const ConnectionPtr& conn, const dialect::CrossTab& ct, const QString& source,
                                        RecordSetKind kind) {
  const QString context = QStringLiteral("クロス集計を実行できません");
  const int keys = ct.keyCount;
  const int pivotCol = keys;
  const int items = ct.itemNames.size();
  const int firstCount = keys + 1;
  const int counts = ct.countColumns;
  using Bucket = dialect::CrossTab::Bucket;

  Tally tally;
  Stmt stmt = prepare(conn->db, ct.scanSql, context);
  sqlite3_stmt* s = stmt.get();
  const std::optional<std::int64_t> half = splitPoint(conn, ct);
  if (!half) {
    Stmt pivotStmt;  // the bucket of a value that is not a stored date-time
    if (ct.bucket != Bucket::None) pivotStmt = prepare(conn->db, ct.pivotSql, context);
    countRows(tally, conn->db, s, pivotStmt.get(), ct);
  } else {
    Tally second;
    std::exception_ptr failed;
    // The worker never touches the shared connection: its file name is taken here.
    const QByteArray file(sqlite3_db_filename(conn->db, "main"));
    std::thread worker([&] {
      try {
        const ConnectionPtr own = openReader(file);
        Stmt part = prepare(own->db, ct.scanRangeSql, context);
        sqlite3_bind_int64(part.get(), 1, *half + 1);
        sqlite3_bind_int64(part.get(), 2, std::numeric_limits<std::int64_t>::max());
        Stmt pivotStmt;
        if (ct.bucket != Bucket::None) pivotStmt = prepare(own->db, ct.pivotSql, context);
        countRows(second, own->db, part.get(), pivotStmt.get(), ct);
      } catch (...) {
        failed = std::current_exception();
      }
    });
    try {
      Stmt part = prepare(conn->db, ct.scanRangeSql, context);
      sqlite3_bind_int64(part.get(), 1, std::numeric_limits<std::int64_t>::min());
      sqlite3_bind_int64(part.get(), 2, *half);
      Stmt pivotStmt;
      if (ct.bucket != Bucket::None) pivotStmt = prepare(conn->db, ct.pivotSql, context);
      countRows(tally, conn->db, part.get(), pivotStmt.get(), ct);
    } catch (...) {
      worker.join();
      throw;
    }
    worker.join();
    if (failed) std::rethrow_exception(failed);
    tally.merge(second, counts);
  }
  auto& rowKeys = tally.rowKeys;
  auto& cells = tally.cells;
  auto& totals = tally.totals;
  auto& pivotValues = tally.pivotValues;

  // Pivot columns in ascending order of their values.
  std::vector<std::uint32_t> byValue(pivotValues.size());
  std::iota(byValue.begin(), byValue.end(), 0u);
  std::sort(byValue.begin(), byValue.end(),
            [&](std::uint32_t a, std::uint32_t b) { return compareRaw(pivotValues[a], pivotValues[b]) < 0; });
  std::vector<std::uint32_t> columnOf(pivotValues.size());
  QStringList names = ct.itemNames;
  const bool pivotIsDate = ct.bucket == Bucket::None &&
                           typeFromDeclared(sqlite3_column_decltype(s, pivotCol)) == FieldType::DateTime;
  for (std::size_t c = 0; c < byValue.size(); ++c) {
    columnOf[byValue[c]] = std::uint32_t(c);
    const QVariant& value = pivotValues[byValue[c]];
    if (value.isNull()) names << QStringLiteral("<>");
    else if (pivotIsDate) names << displayText(toValue(value, FieldType::DateTime), FieldType::DateTime);
    else names << displayText(value, typeFromValue(value));
  }

  // Rows in the order of their group keys, as SQLite orders them.
  std::vector<std::uint32_t> rowOrder(rowKeys.size());
  std::iota(rowOrder.begin(), rowOrder.end(), 0u);
  // Read through a const view: a non-const QVector index would detach shared rows.
  const auto& keyRows = rowKeys;
  std::sort(rowOrder.begin(), rowOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (int c = 0; c < keys; ++c) {
      const int r = compareRaw(keyRows[a][c], keyRows[b][c]);
      if (r) return r < 0;
    }
    return false;
  });

  auto data = std::make_shared<CountPivotData>();
  data->headCount = items;
  std::size_t cellCount = 0;
  for (const RowCells& r : cells) cellCount += r.size();
  data->columns.reserve(cellCount);
  data->counts.reserve(cellCount);
  data->heads.reserve(rowOrder.size());
  data->begin.reserve(rowOrder.size() + 1);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> row;
  for (const std::uint32_t r : rowOrder) {
    QVector<QVariant> heads;
    heads.reserve(items);
    const std::int64_t* total = &totals[std::size_t(r) * std::size_t(counts + 1)];
    for (int i = 0; i < items; ++i) {
      const int from = ct.itemSource[i];
      if (ct.itemCombine[i] == dialect::Combine::Key) heads << rowKeys[r][from];
      else heads << QVariant(qint64(from < 0 ? total[0] : total[from - firstCount + 1]));
    }
    data->heads.push_back(std::move(heads));
    data->begin.push_back(data->columns.size());
    row.clear();
    cells[r].drain([&](std::uint32_t pivot, std::uint32_t count) { row.push_back({columnOf[pivot], count}); });
    std::sort(row.begin(), row.end());
    for (const auto& [column, count] : row) {
      data->columns.push_back(column);
      data->counts.push_back(count);
    }
  }
  data->begin.push_back(data->columns.size());

  QVector<FieldType> types;
  for (int i = 0; i < items; ++i) {
    if (ct.itemCombine[i] != dialect::Combine::Key) {
      types << FieldType::Long;
      continue;
    }
    std::optional<FieldType> t = typeFromDeclared(sqlite3_column_decltype(s, ct.itemSource[i]));
    for (std::size_t r = 0; !t && r < data->heads.size(); ++r)
      if (!data->heads[r][i].isNull()) t = typeFromValue(data->heads[r][i]);
    types << t.value_or(FieldType::Text);
  }
  for (std::size_t i = 0; i < pivotValues.size(); ++i) types << FieldType::Long;

  auto set = std::make_unique<MemorySet>(std::move(data), names, types, kind, source, conn);
  if (!ct.orderClause.isEmpty()) return set->resorted(ct.orderClause);
  return set;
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

// ---- key sets -----------------------------------------------------------------

// The row keys of a key set, in query order. Rowids of our tables count up from 1, so a
// key nearly always fits 32 bits and is kept that way; the first key that does not turns
// the whole list to 64-bit keys. Keys live in fixed blocks that are never moved or freed
// while the set grows: a list of millions of keys costs 4 bytes a key and does not leave
// the freed buffers of a growing vector behind in the heap.
class KeyList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  std::int64_t operator[](std::size_t i) const {
    return wide_.empty() ? std::int64_t(narrow_[i >> kBlockBits][i & kBlockMask])
                         : wide_[i >> kBlockBits][i & kBlockMask];
  }

  void push_back(std::int64_t key) {
    if (wide_.empty()) {
      if (key >= 0 && key <= std::int64_t(UINT32_MAX)) {
        append(narrow_, std::uint32_t(key));
        return;
      }
      widen();
    }
    append(wide_, key);
  }

 private:
  static constexpr int kBlockBits = 16;
  static constexpr std::size_t kBlock = std::size_t(1) << kBlockBits;
  static constexpr std::size_t kBlockMask = kBlock - 1;

  template <typename T>
  void append(std::vector<std::vector<T>>& blocks, T key) {
    if (blocks.empty() || blocks.back().size() == kBlock) {
      blocks.emplace_back();
      // The first block grows with the list, so a small result stays small.
      if (blocks.size() > 1) blocks.back().reserve(kBlock);
    }
    blocks.back().push_back(key);
    ++size_;
  }

  void widen() {
    for (const auto& block : narrow_) {
      auto& keys = wide_.emplace_back();
      if (wide_.size() > 1) keys.reserve(kBlock);
      keys.assign(block.begin(), block.end());
    }
    narrow_ = {};
  }

  std::vector<std::vector<std::uint32_t>> narrow_;
  std::vector<std::vector<std::int64_t>> wide_;
  std::size_t size_ = 0;
};

class KeySet : public CursorSet {
 public:
  KeySet(ConnectionPtr conn, const dialect::SelectParts& q, QString source, QString baseQuery, RecordSetKind kind)
      : conn_(std::move(conn)), baseQuery_(std::move(baseQuery)) {
    kind_ = kind;
    source_ = std::move(source);
    QString keySql = QStringLiteral("SELECT rowid FROM ") + q.from;
    if (!q.where.isEmpty()) keySql += QStringLiteral(" WHERE ") + q.where;
    if (!q.orderBy.isEmpty()) keySql += QStringLiteral(" ORDER BY ") + q.orderBy;
    if (!q.limit.isEmpty()) keySql += QStringLiteral(" LIMIT ") + q.limit;
    const QString context = QStringLiteral("クエリを実行できません");
    keyStmt_ = prepare(conn_->db, keySql, context);
    from_ = q.from;
    columns_ = q.columns;
    allColumns_ = q.columns.trimmed() == u'*';
    rowStmt_ = prepare(conn_->db, rowSql(q.columns), context);
    sqlite3_stmt* r = rowStmt_.get();
    const int n = sqlite3_column_count(r);
    for (int c = 0; c < n; ++c) names_ << QString::fromUtf8(sqlite3_column_name(r, c));

    if (kind == RecordSetKind::Dynaset) fetchMoreKeys(kFirstChunk);
    else while (!fetchMoreKeys(1 << 16)) {}

    // Computed columns take their type from the first row.
    QVector<bool> known(n);
    types_.resize(n);
    bool needSample = false;
    for (int c = 0; c < n; ++c) {
      const auto t = typeFromDeclared(sqlite3_column_decltype(r, c));
      types_[c] = t.value_or(FieldType::Text);
      known[c] = t.has_value();
      needSample = needSample || !t;
    }
    if (needSample && !keys_.empty()) {
      cur_ = 0;
      loadRow();
      for (int c = 0; c < n; ++c)
        if (!known[c] && !row_[c].isNull()) types_[c] = typeFromValue(row_[c]);
    }
    cur_ = 0;
  }

  bool isComplete() const override { return !keyStmt_; }

  bool fetchMoreKeys(int maxRows) override {
    sqlite3_stmt* s = keyStmt_.get();
    if (!s) return true;
    for (int i = 0; i < maxRows; ++i) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        keys_.push_back(sqlite3_column_int64(s, 0));
        continue;
      }
      if (rc != SQLITE_DONE) {
        const int code = rc;
        keyStmt_.reset();
        raise(conn_->db, code, QStringLiteral("クエリを実行できません"));
      }
      keyStmt_.reset();
      return true;
    }
    return false;
  }

  QVariant value(int i) override {
    checkColumn(i);
    if (!onRow()) noCurrentRow();
    loadRow();
    return toValue(row_[i], types_[i]);
  }

  std::unique_ptr<RecordSet> resorted(const QString& clause) override {
    return openSet(conn_, dialect::withOrderBy(baseQuery_, clause), kind_);
  }

  std::unique_ptr<TextRows> textRows(const QList<int>& fields) override;

 protected:
  std::int64_t knownCount() const override { return std::int64_t(keys_.size()); }

 private:
  static constexpr int kFirstChunk = 2048;

  void loadRow() {
    if (rowOf_ == cur_ && !row_.isEmpty()) return;
    sqlite3_stmt* s = rowStmt_.get();
    const int n = names_.size();
    row_.resize(n);
    int rc = sqlite3_bind_int64(s, 1, keys_[std::size_t(cur_)]);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) row_[c] = rawValue(s, c);
    } else {
      // The row went away since its key was read: it shows as empty.
      std::fill(row_.begin(), row_.end(), QVariant());
    }
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) raise(conn_->db, rc, QStringLiteral("行を読めません"));
    rowOf_ = cur_;
  }

  friend class KeyTextRows;

  QString rowSql(const QString& columns) const {
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + from_ + QStringLiteral(" WHERE rowid = ?1");
  }

  ConnectionPtr conn_;
  QString baseQuery_;
  QString from_;
  QString columns_;
  bool allColumns_ = false;  // the set shows the table's columns as they are
  Stmt keyStmt_;
  Stmt rowStmt_;
  KeyList keys_;
  QVector<QVariant> row_;
  std::int64_t rowOf_ = -1;
};

// A key set's rows by their keys, so the texts are those of the very rows the set holds,
// read with a statement of their own and turned into text without a value per cell.
class KeyTextRows : public TextRows {
 public:
  KeyTextRows(KeySet& set, QList<int> fields) : set_(set), fields_(std::move(fields)), scratch_(fields_.size()) {
    // A set of the table's own columns reads only the fields asked for.
    QString columns = set.columns_;
    if (set.allColumns_) {
      columns.clear();
      for (qsizetype i = 0; i < fields_.size(); ++i) {
        columns += (i ? QStringLiteral(", ") : QString()) + quoteName(set.fieldName(fields_[i]));
        stmtColumn_ << int(i);
      }
    } else {
      stmtColumn_ = fields_;
    }
    stmt_ = prepare(set.conn_->db, set.rowSql(columns), QStringLiteral("行を読めません"));
    // One read transaction for the whole pass: otherwise every row takes and drops the
    // file lock and checks the file again, which costs more than reading the row.
    if (sqlite3_get_autocommit(set_.conn_->db) &&
        sqlite3_exec(set_.conn_->db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
      ownTransaction_ = true;
  }
  ~KeyTextRows() override {
    stmt_.reset();
    if (ownTransaction_ && !sqlite3_get_autocommit(set_.conn_->db))
      sqlite3_exec(set_.conn_->db, "COMMIT", nullptr, nullptr, nullptr);
  }
  int fieldCount() const override { return int(fields_.size()); }
  QString fieldName(int i) const override { return set_.fieldName(fields_.at(i)); }
  std::int64_t known() const override { return set_.knownCount(); }
  bool next() override {
    sqlite3_stmt* s = stmt_.get();
    sqlite3_reset(s);
    empty_ = false;
    if (next_ >= set_.knownCount() && !set_.isComplete()) set_.fetchMoreKeys(1 << 14);
    if (next_ >= set_.knownCount()) return false;
    int rc = sqlite3_bind_int64(s, 1, set_.keys_[std::size_t(next_++)]);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) raise(set_.conn_->db, rc, QStringLiteral("行を読めません"));
    // The row went away since its key was read: the grid shows it empty, and so do we.
    empty_ = true;
    return true;
  }
  std::string_view text(int i) override {
    if (i < 0 || i >= fieldCount()) throw DbError(QStringLiteral("列番号 %1 はこの結果にありません。").arg(i));
    if (empty_) return {};
    return displayUtf8(stmt_.get(), stmtColumn_[i], set_.fieldType(fields_[i]), scratch_[i]);
  }

 private:
  KeySet& set_;
  QList<int> fields_;
  QList<int> stmtColumn_;  // where each field is in the statement's columns
  Stmt stmt_;
  QList<std::string> scratch_;
  std::int64_t next_ = 0;
  bool empty_ = false;
  bool ownTransaction_ = false;
};

std::unique_ptr<TextRows> KeySet::textRows(const QList<int>& fields) {
  return std::make_unique<KeyTextRows>(*this, checkedFields(*this, fields));
}

bool isSingleTable(const QString& from) {
  static const char* const pattern = R"re(^(?:"(?:[^"]|"")+"|[^\s,()"';]+)$)re";
  static const QRegularExpression one(QString::fromLatin1(pattern));
  return one.match(from).hasMatch();
}

QString tableNamed(const ConnectionPtr& conn, const QString& name) {
  Stmt s = prepare(conn->db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"),
                   QStringLiteral("テーブルを調べられません"));
  const QByteArray utf8 = name.toUtf8();
  int rc = sqlite3_bind_text(s.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
  // No such table; anything else is a failure, not an absent table.
  if (rc != SQLITE_DONE) raise(conn->db, rc, QStringLiteral("テーブルを調べられません"));
  return {};
}

}  // namespace

void setCrossTabSplitRows(std::int64_t rows) { splitRows = rows; }

std::unique_ptr<RecordSet> openSet(const ConnectionPtr& conn, const QString& source, RecordSetKind kind) {
  const QString trimmed = source.trimmed();
  // A bare table name, bracketed or not.
  static const char* const pattern = R"re(^(?:\[((?:[^\]]|\]\])+)\]|([^\s\[\]'"#;,()]+))$)re";
  static const QRegularExpression bare(QString::fromLatin1(pattern));
  if (const auto m = bare.match(trimmed); m.hasMatch()) {
    QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    if (!m.captured(1).isEmpty()) name.replace(QStringLiteral("]]"), QStringLiteral("]"));
    const QString table = tableNamed(conn, name);
    if (table.isEmpty()) throw DbError(QStringLiteral("テーブル %1 がありません。").arg(trimmed));
    dialect::SelectParts q;
    q.columns = QStringLiteral("*");
    q.from = quoteName(table);
    const QString base = QStringLiteral("SELECT * FROM ") + dialect::bracketName(table);
    return std::make_unique<KeySet>(conn, q, kind == RecordSetKind::Table ? QString() : trimmed, base, kind);
  }

  const dialect::Translation t = dialect::translate(source);
  if (t.kind == dialect::Translation::Kind::CrossTab)
    return openCrossTab(conn, t.crossTab, source, kind == RecordSetKind::Table ? RecordSetKind::Snapshot : kind);
  if (t.kind != dialect::Translation::Kind::Plain)
    throw DbError(QStringLiteral("行を返さない文は結果として開けません。"));

  Stmt stmt = prepare(conn->db, t.sql, QStringLiteral("クエリを実行できません"));
  if (!sqlite3_stmt_readonly(stmt.get()) || sqlite3_column_count(stmt.get()) == 0)
    throw DbError(QStringLiteral("行を返さない文は結果として開けません。"));
  if (const auto q = dialect::splitSelect(t.sql);
      q && !q->distinct && q->groupBy.isEmpty() && q->having.isEmpty() && isSingleTable(q->from) &&
      !dialect::hasAggregate(q->columns)) {
    try {
      return std::make_unique<KeySet>(conn, *q, source, source, kind);
    } catch (const DbError&) {
      // A source without rowids (a view, for one): read it whole instead.
    }
  }
  return readWhole(conn, std::move(stmt), source, kind);
}

}  // namespace db::detail
