#include "platform/db/engine.h"

#include "platform/db/dialect.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/wildcard.h"

#include <QFile>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace db {

using namespace detail;

DbError::DbError(const QString& text, int code) : std::runtime_error(text.toStdString()), text_(text), code_(code) {}

namespace detail {

Connection::~Connection() {
  if (db) sqlite3_close_v2(db);
}

QString explain(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("データベース ファイルではありません。");
    case SQLITE_CORRUPT: return QStringLiteral("データベース ファイルが壊れています。");
    case SQLITE_FULL: return QStringLiteral("ディスクの空き容量が足りません。");
    case SQLITE_CANTOPEN: return QStringLiteral("ファイルを開けません (フォルダがないか、アクセス権がありません)。");
    case SQLITE_READONLY:
    case SQLITE_PERM: return QStringLiteral("書き込みが許可されていません。");
    case SQLITE_IOERR: return QStringLiteral("ファイルの読み書きに失敗しました。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("ほかの処理が使用中です。");
    case SQLITE_INTERRUPT: return QStringLiteral("中断されました。");
    default: return {};
  }
}

void raise(sqlite3* db, int code, const QString& context) {
  const QString reason = explain(code);
  const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  throw DbError(context + QStringLiteral(": ") + (reason.isEmpty() ? detail : reason), code);
}

Stmt prepare(sqlite3* db, const QString& sql, const QString& context) {
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail);
  Stmt s(raw);
  if (rc != SQLITE_OK) raise(db, rc, context);
  if (!s) throw DbError(context + QStringLiteral(": クエリが空です。"));
  for (; tail && *tail; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
      throw DbError(context + QStringLiteral(": 一度に実行できる文は一つです。"));
  return s;
}

QVariant rawValue(sqlite3_stmt* s, int c) {
  switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, c));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                        sqlite3_column_bytes(s, c)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
    default: return {};
  }
}

std::optional<FieldType> typeFromDeclared(const char* declared) {
  if (!declared) return std::nullopt;
  const QString d = QString::fromUtf8(declared).trimmed().toUpper();
  if (d.startsWith(u"TEXT") || d.startsWith(u"VARCHAR") || d.startsWith(u"CHAR")) return FieldType::Text;
  if (d.startsWith(u"DATE") || d.startsWith(u"TIMESTAMP")) return FieldType::DateTime;
  if (d.startsWith(u"INT") || d.startsWith(u"LONG") || d.startsWith(u"BIGINT")) return FieldType::Long;
  if (d.startsWith(u"REAL") || d.startsWith(u"DOUBLE") || d.startsWith(u"FLOAT") || d.startsWith(u"NUMERIC"))
    return FieldType::Double;
  return std::nullopt;
}

namespace {

bool digitsAt(const QString& s, int from, int count) {
  for (int i = from; i < from + count; ++i)
    if (s[i].unicode() < '0' || s[i].unicode() > '9') return false;
  return true;
}
int numberAt(const QString& s, int from, int count) {
  int v = 0;
  for (int i = from; i < from + count; ++i) v = v * 10 + (s[i].unicode() - '0');
  return v;
}
bool isStoredDate(const QString& s) {
  return s.size() == 10 && digitsAt(s, 0, 4) && s[4] == u'-' && digitsAt(s, 5, 2) && s[7] == u'-' && digitsAt(s, 8, 2);
}
bool isStoredDateTime(const QString& s) {
  return s.size() == 19 && isStoredDate(s.left(10)) && s[10] == u' ' && digitsAt(s, 11, 2) && s[13] == u':' &&
         digitsAt(s, 14, 2) && s[16] == u':' && digitsAt(s, 17, 2);
}

}  // namespace

FieldType typeFromValue(const QVariant& raw) {
  switch (raw.typeId()) {
    case QMetaType::LongLong: return FieldType::Long;
    case QMetaType::Double: return FieldType::Double;
    case QMetaType::QString: {
      const QString s = raw.toString();
      return isStoredDate(s) || isStoredDateTime(s) ? FieldType::DateTime : FieldType::Text;
    }
    default: return FieldType::Text;
  }
}

QVariant toValue(const QVariant& raw, FieldType type) {
  if (type != FieldType::DateTime || raw.typeId() != QMetaType::QString) return raw;
  const QString s = raw.toString();
  if (isStoredDateTime(s)) {
    const QDate d(numberAt(s, 0, 4), numberAt(s, 5, 2), numberAt(s, 8, 2));
    const QTime t(numberAt(s, 11, 2), numberAt(s, 14, 2), numberAt(s, 17, 2));
    if (d.isValid() && t.isValid()) return QDateTime(d, t);
  } else if (isStoredDate(s)) {
    const QDate d(numberAt(s, 0, 4), numberAt(s, 5, 2), numberAt(s, 8, 2));
    if (d.isValid()) return d;
  }
  return raw;
}

int compareRaw(const QVariant& a, const QVariant& b) {
  auto rank = [](const QVariant& v) {
    switch (v.typeId()) {
      case QMetaType::UnknownType: return 0;
      case QMetaType::LongLong:
      case QMetaType::Double: return 1;
      case QMetaType::QString: return 2;
      default: return v.isNull() ? 0 : 3;
    }
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) {
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
      const qint64 x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 2) {
    // Compared in place: no copy of either text.
    const int c = QString::compare(*static_cast<const QString*>(a.constData()),
                                   *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ra == 3) {
    const QByteArray x = a.toByteArray(), y = b.toByteArray();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return 0;
}

QString quoteName(const QString& name) {
  QString out = name;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

}  // namespace detail

// ---- values -------------------------------------------------------------------------

QString displayText(const QVariant& value, FieldType type) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (d == double(qint64(d)) && std::abs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 15);
    }
    default: break;
  }
  if (type == FieldType::DateTime && value.typeId() == QMetaType::QString) {
    const QVariant v = detail::toValue(value, type);
    if (v.typeId() != QMetaType::QString) return displayText(v, type);
  }
  return value.toString();
}

int RecordSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant RecordSet::value(const QString& name) {
  const int i = fieldIndex(name);
  if (i < 0) throw DbError(QStringLiteral("列 %1 はこの結果にありません。").arg(name));
  return value(i);
}

void RowAppender::bindDateTime(int column, const QDateTime& value) {
  if (!value.isValid()) {
    bindNull(column);
    return;
  }
  bindText(column, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// ---- the wildcard matcher behind REGEXP ------------------------------------------------

namespace {

void deletePattern(void* p) { delete static_cast<WildcardPattern*>(p); }

// x REGEXP p calls regexp(p, x). The dialect's Like patterns that LIKE cannot express
// (# and [...]) are routed here; the pattern is compiled once per statement.
void wildcardFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto* pattern = static_cast<WildcardPattern*>(sqlite3_get_auxdata(ctx, 0));
  if (!pattern) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    pattern = new WildcardPattern(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])));
    sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
    pattern = static_cast<WildcardPattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  sqlite3_result_int(ctx, pattern->matches(QString::fromUtf8(t, sqlite3_value_bytes(argv[1]))) ? 1 : 0);
}

QString fileUri(const QString& path, bool readOnly) {
  QString abs = QFileInfo(path).absoluteFilePath();
  QString encoded;
  for (QChar c : abs) {
    if (c == u'%' || c == u'?' || c == u'#')
      encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      encoded += c;
  }
  return QStringLiteral("file://") + encoded + (readOnly ? QStringLiteral("?mode=ro") : QString());
}

// Refuses what is not a database before SQLite sees it: missing, unreadable, empty,
// foreign or cut short. SQLite itself would take an empty file for a new database.
void checkDatabaseFile(const QString& path) {
  const QFileInfo fi(path);
  const QString name = QDir::toNativeSeparators(path);
  if (!fi.exists()) throw DbError(QStringLiteral("データベース ファイル %1 が見つかりません。").arg(name), SQLITE_CANTOPEN);
  if (fi.isDir()) throw DbError(QStringLiteral("%1 はファイルではなくフォルダです。").arg(name), SQLITE_CANTOPEN);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw DbError(QStringLiteral("データベース ファイル %1 を読み取れません (アクセス権がありません)。").arg(name), SQLITE_PERM);
  const QByteArray head = f.read(100);
  if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
    throw DbError(QStringLiteral("%1 はデータベース ファイルではありません。").arg(name), SQLITE_NOTADB);
  auto u32 = [&](int at) {
    return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16) |
           (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
  };
  quint32 pageSize = (quint32(quint8(head[16])) << 8) | quint8(head[17]);
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = u32(28);
  // The page count in the header is trustworthy when its version stamp matches.
  if (pages > 0 && u32(24) == u32(92) && quint64(pages) * pageSize > quint64(fi.size()))
    throw DbError(QStringLiteral("データベース ファイル %1 は壊れています (ファイルが途中で切れています)。").arg(name),
                  SQLITE_CORRUPT);
}

}  // namespace

void detail::registerFunctions(sqlite3* db) {
  const int rc = sqlite3_create_function_v2(db, "regexp", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            wildcardFunction, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) raise(db, rc, QStringLiteral("関数を登録できません"));
}

// ---- appender ---------------------------------------------------------------------------

namespace {

class SqliteAppender : public RowAppender {
 public:
  SqliteAppender(ConnectionPtr conn, Stmt stmt, int columns, QString table)
      : conn_(std::move(conn)), stmt_(std::move(stmt)), buffers_(std::size_t(columns)), table_(std::move(table)) {
    for (auto& b : buffers_) b.reserve(256);
  }

  void bindText(int column, const char* utf8, int bytes) override {
    check(column);
    bound(sqlite3_bind_text(stmt_.get(), column + 1, utf8, bytes, SQLITE_STATIC));
  }

  void bindText(int column, const QString& text) override {
    check(column);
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

// ---- database -----------------------------------------------------------------------------

struct Database::Impl {
  ConnectionPtr conn;
  QString path;

  sqlite3* db() const {
    if (!conn) throw DbError(QStringLiteral("データベースは閉じられています。"));
    return conn->db;
  }

  void exec(const QString& sql, const QString& context) const {
    const QByteArray utf8 = sql.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(db(), utf8.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(db(), rc, context);
  }

  void connect(const QString& file, int flags) {
    const QByteArray uri = fileUri(file, false).toUtf8();
    sqlite3* raw = nullptr;
    // Each connection is used by one thread only, so SQLite's per-call connection lock
    // is pure cost (it shows in the import's profile).
    const int rc = sqlite3_open_v2(uri.constData(), &raw, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    auto c = std::make_shared<Connection>();
    c->db = raw;
    c->path = file;
    if (rc != SQLITE_OK) raise(raw, rc, QStringLiteral("データベース ファイル %1 を開けません").arg(QDir::toNativeSeparators(file)));
    sqlite3_extended_result_codes(raw, 0);
    try {
      registerFunctions(raw);
    } catch (const DbError& e) {
      throw DbError(QStringLiteral("データベース ファイル %1 を開けません: ").arg(QDir::toNativeSeparators(file)) + e.text(),
                    e.code());
    }
    conn = std::move(c);
    path = file;
  }
};

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() = default;

std::unique_ptr<Database> Database::create(const QString& path) {
  const QString name = QDir::toNativeSeparators(path);
  if (QFileInfo::exists(path)) throw DbError(QStringLiteral("%1 は既に存在します。").arg(name), SQLITE_CANTOPEN);
  std::unique_ptr<Database> out(new Database);
  try {
    out->d->connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The work database is rebuilt by every import: no rollback journal, no syncing.
    // Writing the header now makes the new file a database from the start.
    out->d->exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA user_version=1;"),
                 QStringLiteral("データベース ファイル %1 を作成できません").arg(name));
  } catch (const DbError&) {
    out.reset();
    QFile::remove(path);
    throw;
  }
  return out;
}

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode) {
  checkDatabaseFile(path);
  std::unique_ptr<Database> out(new Database);
  const QString name = QDir::toNativeSeparators(path);
  out->d->connect(path, mode == OpenMode::ReadOnlyShared ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  // Reading the schema catches files that only look like databases; a table whose first
  // page lies past the end of the file means the file was cut short.
  Stmt s = prepare(out->d->conn->db,
                   QStringLiteral("SELECT max(rootpage) <= (SELECT page_count FROM pragma_page_count()) FROM sqlite_master"),
                   QStringLiteral("データベース ファイル %1 を開けません").arg(name));
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) raise(out->d->conn->db, rc, QStringLiteral("データベース ファイル %1 を開けません").arg(name));
  if (sqlite3_column_type(s.get(), 0) != SQLITE_NULL && sqlite3_column_int(s.get(), 0) == 0)
    throw DbError(QStringLiteral("データベース ファイル %1 は壊れています (ファイルが途中で切れています)。").arg(name),
                  SQLITE_CORRUPT);
  return out;
}

QString Database::path() const { return d->path; }

void Database::close() { d->conn.reset(); }

Database::DayWalk Database::walkDays(const QString& table, const QString& column, const QDate& from, const QDate& to,
                                    const QString& condition, const std::array<bool, 7>& weekdays) {
  sqlite3* db = d->db();
  const QString context = QStringLiteral("日付を調べられません");
  // The condition in the engine's own terms; the day bounds are bound values.
  QString where;
  if (!condition.trimmed().isEmpty()) {
    const dialect::Translation t = dialect::translate(QStringLiteral("SELECT 1 FROM ") + dialect::bracketName(table) +
                                                      QStringLiteral(" WHERE (") + condition + u')');
    const auto q = t.kind == dialect::Translation::Kind::Plain ? dialect::splitSelect(t.sql) : std::nullopt;
    if (!q || q->where.isEmpty()) throw DbError(context + QStringLiteral(": 条件を解釈できません"));
    where = QStringLiteral(" AND (") + q->where + u')';
  }
  const QString col = quoteName(column), tab = quoteName(table);
  const QString range = QStringLiteral(" FROM ") + tab + QStringLiteral(" WHERE ") + col + QStringLiteral(" >= ?1 AND ") +
                        col + QStringLiteral(" <= ?2") + where;
  Stmt firstStmt = prepare(db, QStringLiteral("SELECT min(") + col + u')' + range, context);
  Stmt lastStmt = prepare(db, QStringLiteral("SELECT max(") + col + u')' + range, context);
  const auto valueIn = [&](sqlite3_stmt* s, const QDate& a, const QDate& b) -> QByteArray {
    const QByteArray lo = a.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    const QByteArray hi = b.toString(QStringLiteral("yyyy-MM-dd 23:59:59")).toUtf8();
    sqlite3_reset(s);
    int rc = sqlite3_bind_text(s, 1, lo.constData(), int(lo.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, hi.constData(), int(hi.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) raise(db, rc, context);
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) return {};
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
  };
  const auto asDateTime = [](const QByteArray& text) {
    const QVariant v = toValue(QString::fromUtf8(text), FieldType::DateTime);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(v.toDate(), QTime(0, 0));
  };

  DayWalk walk;
  QDate lastDay;
  for (QDate day = from; day.isValid() && to.isValid() && day <= to;) {
    const QByteArray found = valueIn(firstStmt.get(), day, to);
    if (found.isEmpty()) break;
    const QDateTime at = asDateTime(found);
    if (!at.isValid()) throw DbError(context + QStringLiteral(": 日時ではない値があります (") + QString::fromUtf8(found) + u')');
    const QDate d = at.date();
    if (weekdays[std::size_t(d.dayOfWeek() % 7)]) {
      if (walk.days++ == 0) walk.first = at;
      lastDay = d;
    }
    // On to the next day of a chosen weekday.
    day = d.addDays(1);
    for (int i = 0; i < 7 && !weekdays[std::size_t(day.dayOfWeek() % 7)]; ++i) day = day.addDays(1);
  }
  if (walk.days > 0) walk.last = asDateTime(valueIn(lastStmt.get(), lastDay, lastDay));
  return walk;
}

std::function<void()> Database::interrupter() const {
  std::weak_ptr<Connection> weak = d->conn;
  return [weak] {
    if (const ConnectionPtr c = weak.lock()) sqlite3_interrupt(c->db);
  };
}

std::int64_t Database::rowCount(const QString& query) {
  const dialect::Translation t = dialect::translate(query);
  if (t.kind != dialect::Translation::Kind::Plain) throw DbError(QStringLiteral("この文の行は数えられません。"));
  sqlite3* db = d->db();
  QString sql = t.sql.trimmed();
  while (sql.endsWith(u';')) sql.chop(1);
  // A plain select over rows is counted without its order: the engine then counts along
  // an index (or the table's own count) instead of producing every row in order first.
  if (const auto q = dialect::splitSelect(sql);
      q && !q->distinct && q->groupBy.isEmpty() && q->having.isEmpty() && q->limit.isEmpty() &&
      !dialect::hasAggregate(q->columns))
    sql = QStringLiteral("SELECT 1 FROM ") + q->from + (q->where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + q->where);
  Stmt s = prepare(db, QStringLiteral("SELECT COUNT(*) FROM (") + sql + u')', QStringLiteral("行数を数えられません"));
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) raise(db, rc, QStringLiteral("行数を数えられません"));
  return sqlite3_column_int64(s.get(), 0);
}


QStringList Database::tableNames() const {
  Stmt s = prepare(d->db(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                   QStringLiteral("テーブルの一覧を読めません"));
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out << rawValue(s.get(), 0).toString();
  if (rc != SQLITE_DONE) raise(d->db(), rc, QStringLiteral("テーブルの一覧を読めません"));
  return out;
}

QVector<FieldDef> Database::fields(const QString& table) const {
  Stmt s = prepare(d->db(), QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"),
                   QStringLiteral("テーブル %1 の列を読めません").arg(table));
  const QByteArray utf8 = table.toUtf8();
  if (const int rc = sqlite3_bind_text(s.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
    raise(d->db(), rc, QStringLiteral("テーブル %1 の列を読めません").arg(table));
  QVector<FieldDef> out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    FieldDef f;
    f.name = rawValue(s.get(), 0).toString();
    const QString declared = rawValue(s.get(), 1).toString();
    f.type = typeFromDeclared(declared.toUtf8().constData()).value_or(FieldType::Text);
    if (f.type == FieldType::Text) {
      const int open = declared.indexOf(u'('), close = declared.indexOf(u')');
      bool ok = false;
      const int size = open > 0 && close > open ? declared.mid(open + 1, close - open - 1).trimmed().toInt(&ok) : 0;
      f.size = ok && size > 0 ? size : 255;
    } else {
      f.size = 0;
    }
    out << f;
  }
  if (rc != SQLITE_DONE) raise(d->db(), rc, QStringLiteral("テーブル %1 の列を読めません").arg(table));
  if (out.isEmpty()) throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table));
  return out;
}

int Database::fieldCount(const QString& table) const { return fields(table).size(); }

void Database::createTable(const QString& name, const QVector<FieldDef>& fields) {
  if (fields.isEmpty()) throw DbError(QStringLiteral("テーブル %1 に列がありません。").arg(name));
  QStringList columns;
  for (const FieldDef& f : fields) {
    QString type;
    switch (f.type) {
      case FieldType::Text: type = QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255); break;
      case FieldType::DateTime: type = QStringLiteral("DATETIME"); break;
      case FieldType::Long: type = QStringLiteral("INTEGER"); break;
      case FieldType::Double: type = QStringLiteral("REAL"); break;
    }
    columns << quoteName(f.name) + u' ' + type;
  }
  d->exec(QStringLiteral("CREATE TABLE ") + quoteName(name) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')',
          QStringLiteral("テーブル %1 を作成できません").arg(name));
}

void Database::createIndex(const QString& table, const QString& column) {
  d->exec(QStringLiteral("CREATE INDEX ") + quoteName(column) + QStringLiteral(" ON ") + quoteName(table) +
              QStringLiteral(" (") + quoteName(column) + u')',
          QStringLiteral("索引 %1 を作成できません").arg(column));
}

std::int64_t Database::execute(const QString& statement) {
  sqlite3* db = d->db();
  const dialect::Translation t = dialect::translate(statement);
  if (t.kind == dialect::Translation::Kind::CrossTab)
    throw DbError(QStringLiteral("クロス集計は結果として開いてください。"));

  auto run = [&](const QString& sql) {
    Stmt s = prepare(db, sql, QStringLiteral("クエリを実行できません"));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) raise(db, rc, QStringLiteral("クエリを実行できません"));
    return std::int64_t(sqlite3_changes64(db));
  };
  if (t.kind == dialect::Translation::Kind::Plain) return run(t.sql);

  // Rows of another file: attached read-only under a name of our own; the path is bound,
  // never spliced into the statement.
  checkDatabaseFile(t.file);
  const QString name = QDir::toNativeSeparators(t.file);
  {
    Stmt attach = prepare(db, QStringLiteral("ATTACH DATABASE ?1 AS merge_src"),
                          QStringLiteral("データベース ファイル %1 を読み込めません").arg(name));
    const QByteArray uri = fileUri(t.file, true).toUtf8();
    int rc = sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(attach.get());
    if (rc != SQLITE_DONE) raise(db, rc, QStringLiteral("データベース ファイル %1 を読み込めません").arg(name));
  }
  std::int64_t changed = 0;
  try {
    changed = run(t.sql);
  } catch (const DbError& e) {
    sqlite3_exec(db, "DETACH DATABASE merge_src", nullptr, nullptr, nullptr);
    throw DbError(QStringLiteral("データベース ファイル %1 を読み込めません: ").arg(name) + e.text(), e.code());
  }
  d->exec(QStringLiteral("DETACH DATABASE merge_src"), QStringLiteral("データベース ファイル %1 を閉じられません").arg(name));
  return changed;
}

std::unique_ptr<RecordSet> Database::openRecordSet(const QString& source, RecordSetKind kind) {
  d->db();
  return openSet(d->conn, source, kind);
}

std::unique_ptr<RowAppender> Database::appender(const QString& table) {
  const int columns = fieldCount(table);
  QStringList marks;
  for (int i = 1; i <= columns; ++i) marks << QStringLiteral("?%1").arg(i);
  Stmt s = prepare(d->db(), QStringLiteral("INSERT INTO ") + quoteName(table) + QStringLiteral(" VALUES (") +
                                marks.join(u',') + u')',
                   QStringLiteral("テーブル %1 に行を追加できません").arg(table));
  return std::make_unique<SqliteAppender>(d->conn, std::move(s), columns, table);
}

void Database::beginTransaction() { d->exec(QStringLiteral("BEGIN"), QStringLiteral("トランザクションを開始できません")); }
void Database::commit() { d->exec(QStringLiteral("COMMIT"), QStringLiteral("変更を確定できません")); }
void Database::rollback() { d->exec(QStringLiteral("ROLLBACK"), QStringLiteral("変更を取り消せません")); }
bool Database::inTransaction() const { return sqlite3_get_autocommit(d->db()) == 0; }

void Database::setPragma(const QString& assignment) {
  // Only "name=value" with plain words: the text is spliced into the statement.
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z_]+=-?[A-Za-z0-9_]+$"));
  if (!shape.match(assignment).hasMatch())
    throw DbError(QStringLiteral("設定 %1 は使えません。").arg(assignment));
  d->exec(QStringLiteral("PRAGMA ") + assignment, QStringLiteral("設定 %1 を変更できません").arg(assignment));
}

void Database::vacuum() { d->exec(QStringLiteral("VACUUM"), QStringLiteral("データベースを再構築できません")); }

QVariant Database::singleValue(const QString& query) {
  sqlite3* db = d->db();
  const dialect::Translation t = dialect::translate(query);
  if (t.kind != dialect::Translation::Kind::Plain) throw DbError(QStringLiteral("値を一つ返すクエリではありません。"));
  Stmt s = prepare(db, t.sql, QStringLiteral("クエリを実行できません"));
  const int rc = sqlite3_step(s.get());
  if (rc == SQLITE_DONE) return QVariant();
  if (rc != SQLITE_ROW) raise(db, rc, QStringLiteral("クエリを実行できません"));
  return rawValue(s.get(), 0);
}

QStringList Database::indexNames(const QString& table) const {
  const QString context = QStringLiteral("テーブル %1 の索引を読めません").arg(table);
  Stmt s = prepare(d->db(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"),
                   context);
  const QByteArray utf8 = table.toUtf8();
  if (const int rc = sqlite3_bind_text(s.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
    raise(d->db(), rc, context);
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out << rawValue(s.get(), 0).toString();
  if (rc != SQLITE_DONE) raise(d->db(), rc, context);
  return out;
}

void Database::dropIndex(const QString& name) {
  d->exec(QStringLiteral("DROP INDEX ") + quoteName(name), QStringLiteral("索引 %1 を削除できません").arg(name));
}

}  // namespace db
