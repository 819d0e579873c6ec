// Key sets: queries over one table, kept as the rowids of their rows in query order.

#include "platform/db/sqlite/sets.h"

#include <string>
#include <vector>

namespace db::detail {
namespace {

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
    // Without an order of its own a query gives the rows as stored, the order of the log
    // lines: left to itself the engine would walk whichever index is smallest.
    keySql += QStringLiteral(" ORDER BY ") + (q.orderBy.isEmpty() ? QStringLiteral("rowid") : q.orderBy);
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

}  // namespace

std::unique_ptr<RecordSet> openKeySet(const ConnectionPtr& conn, const dialect::SelectParts& q, const QString& source,
                                      const QString& baseQuery, RecordSetKind kind) {
  return std::make_unique<KeySet>(conn, q, source, baseQuery, kind);
}

}  // namespace db::detail
