// Fast row insertion: one prepared INSERT over all columns of a table.

#include "platform/db/sqlite/sqlite_util.h"

#include <string>
#include <vector>

namespace db::detail {

namespace {

// Each row is built by binding every column and then calling append(), which runs the one prepared
// INSERT and readies it for the next row. Column numbers here start at 0, while SQLite parameters
// start at 1, hence every `column + 1`.
class SqliteAppender : public RowAppender {
 public:
  // buffers_ holds one byte buffer per column for text converted here. SQLite is given those bytes
  // as SQLITE_STATIC, so a buffer must stay untouched until append() has stepped.
  SqliteAppender(ConnectionPtr conn, Stmt stmt, int columns, QString table)
      : conn_(std::move(conn)), stmt_(std::move(stmt)), buffers_(std::size_t(columns)), table_(std::move(table)) {
    for (auto& b : buffers_) b.reserve(256);
  }

  // With SQLITE_STATIC SQLite keeps only the pointer, so the caller's bytes must stay valid until
  // append() runs.
  void bindText(int column, const char* utf8, int bytes) override {
    check(column);
    bound(sqlite3_bind_text(stmt_.get(), column + 1, utf8, bytes, SQLITE_STATIC));
  }

  void bindText(int column, const QString& text) override {
    check(column);
    // Rebinding the same column before append() overwrites this buffer, which is why each column
    // has its own.
    std::string& b = buffers_[std::size_t(column)];
    toUtf8(text, b);
    bound(sqlite3_bind_text(stmt_.get(), column + 1, b.data(), int(b.size()), SQLITE_STATIC));
  }

  void bindInt64(int column, std::int64_t value) override {
    check(column);
    bound(sqlite3_bind_int64(stmt_.get(), column + 1, value));
  }

  void bindNull(int column) override {
    check(column);
    bound(sqlite3_bind_null(stmt_.get(), column + 1));
  }

  void bindDateTime(int column, const QDateTime& value) override {
    check(column);
    if (!value.isValid()) {
      bindNull(column);
      return;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    std::string& b = buffers_[std::size_t(column)];
    b.resize(19);
    // Writes `v` right to left with zero padding, so put(5, 3, 2) stores '0' at 5 and '3' at 6.
    auto put = [&](int at, int v, int width) {
      for (int i = width - 1; i >= 0; --i, v /= 10) b[std::size_t(at + i)] = char('0' + v % 10);
    };
    put(0, d.year(), 4);
    b[4] = '-';
    put(5, d.month(), 2);
    b[7] = '-';
    put(8, d.day(), 2);
    b[10] = ' ';
    put(11, t.hour(), 2);
    b[13] = ':';
    put(14, t.minute(), 2);
    b[16] = ':';
    put(17, t.second(), 2);
    bound(sqlite3_bind_text(stmt_.get(), column + 1, b.data(), 19, SQLITE_STATIC));
  }

  void append() override {
    sqlite3_stmt* s = stmt_.get();
    const int rc = sqlite3_step(s);
    // Reset and clear_bindings run before the result is checked, so the statement is ready for the
    // next row even after a failure. Any column the next row leaves unbound is stored as NULL.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) raise(conn_->db, rc, QStringLiteral("テーブル %1 に行を追加できません").arg(table_));
  }

 private:
  // A value that cannot be bound (too large, no memory) would leave the column empty in
  // the stored row: that is a failure of the row, not a NULL.
  void bound(int rc) const {
    if (rc != SQLITE_OK) raise(conn_->db, rc, QStringLiteral("テーブル %1 に値を設定できません").arg(table_));
  }

  void check(int column) const {
    if (column < 0 || std::size_t(column) >= buffers_.size())
      throw DbError(QStringLiteral("テーブル %1 に列番号 %2 はありません。").arg(table_).arg(column));
  }

  // UTF-16 to UTF-8 into a buffer that keeps its capacity, so a row costs no allocation.
  static void toUtf8(const QString& text, std::string& out) {
    // The buffer is cleared but keeps its capacity. For example, U+00E9 becomes 0xC3 0xA9, and the
    // pair 0xD800 0xDC00 becomes 0x10000, written as F0 90 80 80.
    out.clear();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
      char32_t c = p[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;  // a lone surrogate cannot be stored as UTF-8
      }
      if (c < 0x80) {
        out.push_back(char(c));
      } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
      } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
      }
    }
  }

  ConnectionPtr conn_;
  Stmt stmt_;
  std::vector<std::string> buffers_;
  QString table_;
};

}  // namespace

// The appender takes over the connection and the prepared statement; `columns` sets how many
// column numbers check() accepts.
std::unique_ptr<RowAppender> makeAppender(ConnectionPtr conn, Stmt stmt, int columns, const QString& table) {
  return std::make_unique<SqliteAppender>(std::move(conn), std::move(stmt), columns, table);
}

}  // namespace db::detail
