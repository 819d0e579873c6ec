// Cross tabs of the common shape, counted by the engine itself in one pass over the rows.

#include "platform/db/sqlite/sets.h"

#include <QDate>

#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

namespace db::detail {
namespace {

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

}  // namespace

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

  auto set = std::make_unique<MemorySet>(std::move(data), names, types, kind, source, reopenOn(conn));
  if (!ct.orderClause.isEmpty()) return set->resorted(ct.orderClause);
  return set;
}

void setCrossTabSplitRows(std::int64_t rows) { splitRows = rows; }

}  // namespace db::detail
