// The SQLite engine's database: opening and creating files, schema, statements and
// transactions.

#include "platform/db/engine.h"

#include "platform/db/dialect.h"
#include "platform/db/sqlite/sqlite_util.h"
#include "platform/db/sqlite/translate.h"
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

// ---- the wildcard matcher behind REGEXP ------------------------------------------------

namespace {

// Destructor that SQLite calls when it drops a compiled pattern stored as auxiliary data on the
// statement.
void deletePattern(void* p) { delete static_cast<WildcardPattern*>(p); }

// x REGEXP p calls regexp(p, x). The dialect's Like patterns that LIKE cannot express
// (# and [...]) are routed here; the pattern is compiled once per statement.
void wildcardFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL pattern or a NULL subject gives NULL rather than 0, as LIKE does in SQL.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // Slot 0 is tied to argument 0, the pattern, so SQLite can hand back the compiled pattern on
  // later rows of the same statement and it is built only once.
  auto* pattern = static_cast<WildcardPattern*>(sqlite3_get_auxdata(ctx, 0));
  if (!pattern) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    pattern = new WildcardPattern(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])));
    // sqlite3_set_auxdata takes ownership and may run deletePattern before it returns, so the
    // pointer is read back instead of being used further; a null read-back ends the call with an
    // out-of-memory error.
    sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
    pattern = static_cast<WildcardPattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
      sqlite3_result_error_nomem(ctx);
      return;
    }
  }
  // The subject is decoded with its byte length, as the pattern was, and the match is returned as
  // the integer 1 or 0.
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  sqlite3_result_int(ctx, pattern->matches(QString::fromUtf8(t, sqlite3_value_bytes(argv[1]))) ? 1 : 0);
}

// Builds a file URI from the absolute path, so SQLite, opened with URI names, reads the path
// correctly.
QString fileUri(const QString& path, bool readOnly) {
  QString abs = QFileInfo(path).absoluteFilePath();
  QString encoded;
  for (QChar c : abs) {
    if (c == u'%' || c == u'?' || c == u'#')
      encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      encoded += c;
  }
  // With readOnly the URI asks SQLite for read-only mode, which is how an attached merge source is
  // opened.
  return QStringLiteral("file://") + encoded + (readOnly ? QStringLiteral("?mode=ro") : QString());
}

// Refuses what is not a database before SQLite sees it: missing, unreadable, empty,
// foreign or cut short. SQLite itself would take an empty file for a new database.
void checkDatabaseFile(const QString& path) {
  const QFileInfo fi(path);
  const QString name = QDir::toNativeSeparators(path);
  // Each refusal throws DbError with a result code chosen to match what SQLite would report, so
  // callers can tell the cases apart by code.
  if (!fi.exists()) throw DbError(QStringLiteral("データベース ファイル %1 が見つかりません。").arg(name), SQLITE_CANTOPEN);
  if (fi.isDir()) throw DbError(QStringLiteral("%1 はファイルではなくフォルダです。").arg(name), SQLITE_CANTOPEN);
  QFile f(path);
  // Opening the file here catches missing permissions with a clear message before SQLite is
  // involved.
  if (!f.open(QIODevice::ReadOnly))
    throw DbError(QStringLiteral("データベース ファイル %1 を読み取れません (アクセス権がありません)。").arg(name), SQLITE_PERM);
  // A file shorter than the 100-byte header, or one without the SQLite magic text, is rejected; an
  // empty file fails here too.
  const QByteArray head = f.read(100);
  if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
    throw DbError(QStringLiteral("%1 はデータベース ファイルではありません。").arg(name), SQLITE_NOTADB);
  auto u32 = [&](int at) {
    return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16) |
           (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
  };
  // The page size is a big-endian 16-bit value in the header; the value 1 stands for 65536, which
  // does not fit in 16 bits.
  quint32 pageSize = (quint32(quint8(head[16])) << 8) | quint8(head[17]);
  if (pageSize == 1) pageSize = 65536;
  // The header's page count times the page size is the smallest size the file can have; with
  // 4096-byte pages and 10 pages, a file of 30000 bytes is refused as cut short.
  const quint32 pages = u32(28);
  // The page count in the header is trustworthy when its version stamp matches.
  if (pages > 0 && u32(24) == u32(92) && quint64(pages) * pageSize > quint64(fi.size()))
    throw DbError(QStringLiteral("データベース ファイル %1 は壊れています (ファイルが途中で切れています)。").arg(name),
                  SQLITE_CORRUPT);
}

}  // namespace

// Makes the REGEXP operator available on a connection; the deterministic flag lets SQLite treat a
// call with constant arguments as constant. Failure is raised with the connection's error.
void detail::registerFunctions(sqlite3* db) {
  const int rc = sqlite3_create_function_v2(db, "regexp", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            wildcardFunction, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) raise(db, rc, QStringLiteral("関数を登録できません"));
}

// ---- database -----------------------------------------------------------------------------

// The SQLite engine's database: one connection to one file, shared with the result sets
// opened on it.
class SqliteDatabase final : public Database {
 public:
  QString path() const override { return path_; }
  // Only this object's share of the connection is dropped; path_ is kept, so path() still answers,
  // and later calls that need handle() throw.
  void close() override { conn_.reset(); }
  QStringList tableNames() const override;
  QVector<FieldDef> fields(const QString& table) const override;
  void createTable(const QString& name, const QVector<FieldDef>& fields) override;
  void createIndex(const QString& table, const QString& column) override;
  std::int64_t execute(const QString& statement) override;
  std::unique_ptr<RecordSet> openRecordSet(const QString& source, RecordSetKind kind) override;
  std::unique_ptr<RowAppender> appender(const QString& table) override;
  void beginTransaction() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;
  void setPragma(const QString& assignment) override;
  void vacuum() override;
  QVariant singleValue(const QString& query) override;
  std::int64_t rowCount(const QString& query) override;
  DayWalk walkDays(const QString& table, const QString& column, const QDate& from, const QDate& to,
                   const QString& condition, const std::array<bool, 7>& weekdays) override;
  std::function<void()> interrupter() const override;
  QStringList indexNames(const QString& table) const override;
  void dropIndex(const QString& name) override;

  // The open connection; fails once the database is closed.
  sqlite3* handle() const {
    if (!conn_) throw DbError(QStringLiteral("データベースは閉じられています。"));
    return conn_->db;
  }

  // sqlite3_exec can run several statements separated by semicolons, as create() relies on; its
  // message text is freed and the error is reported from the connection's state instead.
  void exec(const QString& sql, const QString& context) const {
    const QByteArray utf8 = sql.toUtf8();
    char* err = nullptr;
    const int rc = sqlite3_exec(handle(), utf8.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) raise(handle(), rc, context);
  }

  // Must succeed before any other method is used; create() and open() call it first.
  void connect(const QString& file, int flags) {
    const QByteArray uri = fileUri(file, false).toUtf8();
    sqlite3* raw = nullptr;
    // Each connection is used by one thread only, so SQLite's per-call connection lock
    // is pure cost (it shows in the import's profile).
    const int rc = sqlite3_open_v2(uri.constData(), &raw, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // The Connection is built before rc is checked so its fields are set whatever the outcome; it
    // is only kept if every step succeeds.
    auto c = std::make_shared<Connection>();
    c->db = raw;
    c->path = file;
    if (rc != SQLITE_OK) raise(raw, rc, QStringLiteral("データベース ファイル %1 を開けません").arg(QDir::toNativeSeparators(file)));
    // Extended result codes are switched off so error codes stay the primary ones, such as
    // SQLITE_CANTOPEN, that DbError carries everywhere in this engine.
    sqlite3_extended_result_codes(raw, 0);
    try {
      registerFunctions(raw);
    } catch (const DbError& e) {
      // The function-registration error is rewrapped so the message names the file, keeping the
      // original code.
      throw DbError(QStringLiteral("データベース ファイル %1 を開けません: ").arg(QDir::toNativeSeparators(file)) + e.text(),
                    e.code());
    }
    // conn_ and path_ are set only at the end, so a failed connect leaves the object closed.
    conn_ = std::move(c);
    path_ = file;
  }

 private:
  // Handed to openSet and makeAppender along with this object; null after close().
  ConnectionPtr conn_;
  QString path_;
};

std::unique_ptr<Database> Database::create(const QString& path) {
  const QString name = QDir::toNativeSeparators(path);
  // create() never overwrites: an existing file, even an empty one, is an error.
  if (QFileInfo::exists(path)) throw DbError(QStringLiteral("%1 は既に存在します。").arg(name), SQLITE_CANTOPEN);
  auto out = std::make_unique<SqliteDatabase>();
  try {
    out->connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The work database is rebuilt by every import: no rollback journal, no syncing.
    // Writing the header now makes the new file a database from the start.
    out->exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA user_version=1;"),
              QStringLiteral("データベース ファイル %1 を作成できません").arg(name));
  } catch (const DbError&) {
    // The database is destroyed first so its connection is released before the half-made file is
    // removed; then the original error is rethrown.
    out.reset();
    QFile::remove(path);
    throw;
  }
  return out;
}

std::unique_ptr<Database> Database::open(const QString& path, OpenMode mode) {
  // The file is checked before connecting because SQLite would accept an empty or missing file as
  // a new database.
  checkDatabaseFile(path);
  auto out = std::make_unique<SqliteDatabase>();
  const QString name = QDir::toNativeSeparators(path);
  // Only ReadOnlyShared opens read-only; every other mode opens read-write.
  out->connect(path, mode == OpenMode::ReadOnlyShared ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  // Reading the schema catches files that only look like databases; a table whose first
  // page lies past the end of the file means the file was cut short.
  Stmt s = prepare(out->handle(),
                   QStringLiteral("SELECT max(rootpage) <= (SELECT page_count FROM pragma_page_count()) FROM sqlite_master"),
                   QStringLiteral("データベース ファイル %1 を開けません").arg(name));
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) raise(out->handle(), rc, QStringLiteral("データベース ファイル %1 を開けません").arg(name));
  // max(rootpage) is NULL when the schema has no entries, and such a file passes; a result of 0
  // means some root page lies past the last page, for example rootpage 12 with page_count 10.
  if (sqlite3_column_type(s.get(), 0) != SQLITE_NULL && sqlite3_column_int(s.get(), 0) == 0)
    throw DbError(QStringLiteral("データベース ファイル %1 は壊れています (ファイルが途中で切れています)。").arg(name),
                  SQLITE_CORRUPT);
  return out;
}

// Counts the days in from..to that have rows on the chosen weekdays, and gives the first time
// found and the latest time on the last counted day. Instead of testing each calendar day, it asks
// for the smallest value from the current day on and jumps straight to that day, so the cost grows
// with the days that have data.
Database::DayWalk SqliteDatabase::walkDays(const QString& table, const QString& column, const QDate& from, const QDate& to,
                                    const QString& condition, const std::array<bool, 7>& weekdays) {
  sqlite3* db = handle();
  const QString context = QStringLiteral("日付を調べられません");
  // The condition in the engine's own terms; the day bounds are bound values.
  QString where;
  // The condition is translated inside a whole SELECT so the dialect rewrites it as it would any
  // query; only a plain translation with a WHERE part is accepted, and its WHERE is then reused.
  if (!condition.trimmed().isEmpty()) {
    const dialect::Translation t = dialect::translate(QStringLiteral("SELECT 1 FROM ") + dialect::bracketName(table) +
                                                      QStringLiteral(" WHERE (") + condition + u')');
    const auto q = t.kind == dialect::Translation::Kind::Plain ? dialect::splitSelect(t.sql) : std::nullopt;
    if (!q || q->where.isEmpty()) throw DbError(context + QStringLiteral(": 条件を解釈できません"));
    where = QStringLiteral(" AND (") + q->where + u')';
  }
  const QString col = quoteName(column), tab = quoteName(table);
  // The bounds are compared with the column as text, so values must sort as "yyyy-MM-dd HH:mm:ss"
  // strings for the range to hold.
  const QString range = QStringLiteral(" FROM ") + tab + QStringLiteral(" WHERE ") + col + QStringLiteral(" >= ?1 AND ") +
                        col + QStringLiteral(" <= ?2") + where;
  Stmt firstStmt = prepare(db, QStringLiteral("SELECT min(") + col + u')' + range, context);
  Stmt lastStmt = prepare(db, QStringLiteral("SELECT max(") + col + u')' + range, context);
  // Runs one of the two statements for days a..b, from midnight of a to the last second of b; the
  // bound texts are copied because lo and hi are locals. An empty result means no row lies in the
  // range.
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
  // toValue may give a date only; such a value is taken as midnight of that day.
  const auto asDateTime = [](const QByteArray& text) {
    const QVariant v = toValue(QString::fromUtf8(text), FieldType::DateTime);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : wallClock(v.toDate(), QTime(0, 0));
  };

  DayWalk walk;
  QDate lastDay;
  for (QDate day = from; day.isValid() && to.isValid() && day <= to;) {
    const QByteArray found = valueIn(firstStmt.get(), day, to);
    if (found.isEmpty()) break;
    const QDateTime at = asDateTime(found);
    if (!at.isValid()) throw DbError(context + QStringLiteral(": 日時ではない値があります (") + QString::fromUtf8(found) + u')');
    const QDate d = at.date();
    // dayOfWeek is 1 for Monday to 7 for Sunday, so %7 puts Sunday at index 0 and Saturday at 6.
    if (weekdays[std::size_t(d.dayOfWeek() % 7)]) {
      // The first counted row fixes walk.first; since the search runs forward from the smallest
      // value, it is the earliest time counted.
      if (walk.days++ == 0) walk.first = at;
      lastDay = d;
    }
    // On to the next day of a chosen weekday.
    day = d.addDays(1);
    // The skip takes at most seven steps; with only Monday chosen and a row found on a Wednesday,
    // the next search starts on the following Monday.
    for (int i = 0; i < 7 && !weekdays[std::size_t(day.dayOfWeek() % 7)]; ++i) day = day.addDays(1);
  }
  // walk.last is the largest value within lastDay alone, found with the second statement.
  if (walk.days > 0) walk.last = asDateTime(valueIn(lastStmt.get(), lastDay, lastDay));
  return walk;
}

std::function<void()> SqliteDatabase::interrupter() const {
  // The weak pointer keeps the returned function from holding the connection open; once every
  // owner has let go, calling it does nothing.
  std::weak_ptr<Connection> weak = conn_;
  return [weak] {
    if (const ConnectionPtr c = weak.lock()) sqlite3_interrupt(c->db);
  };
}

std::int64_t SqliteDatabase::rowCount(const QString& query) {
  const dialect::Translation t = dialect::translate(query);
  if (t.kind != dialect::Translation::Kind::Plain) throw DbError(QStringLiteral("この文の行は数えられません。"));
  sqlite3* db = handle();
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


QStringList SqliteDatabase::tableNames() const {
  Stmt s = prepare(handle(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                   QStringLiteral("テーブルの一覧を読めません"));
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out << rawValue(s.get(), 0).toString();
  if (rc != SQLITE_DONE) raise(handle(), rc, QStringLiteral("テーブルの一覧を読めません"));
  return out;
}

QVector<FieldDef> SqliteDatabase::fields(const QString& table) const {
  Stmt s = prepare(handle(), QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"),
                   QStringLiteral("テーブル %1 の列を読めません").arg(table));
  const QByteArray utf8 = table.toUtf8();
  if (const int rc = sqlite3_bind_text(s.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
    raise(handle(), rc, QStringLiteral("テーブル %1 の列を読めません").arg(table));
  QVector<FieldDef> out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    FieldDef f;
    f.name = rawValue(s.get(), 0).toString();
    const QString declared = rawValue(s.get(), 1).toString();
    // A declared type that maps to no field type is read as Text.
    f.type = typeFromDeclared(declared.toUtf8().constData()).value_or(FieldType::Text);
    if (f.type == FieldType::Text) {
      const int open = declared.indexOf(u'('), close = declared.indexOf(u')');
      bool ok = false;
      // The size is the number in parentheses: "TEXT(50)" gives 50; no parentheses, a non-number
      // or zero gives 255, the same default createTable uses.
      const int size = open > 0 && close > open ? declared.mid(open + 1, close - open - 1).trimmed().toInt(&ok) : 0;
      f.size = ok && size > 0 ? size : 255;
    } else {
      f.size = 0;
    }
    out << f;
  }
  if (rc != SQLITE_DONE) raise(handle(), rc, QStringLiteral("テーブル %1 の列を読めません").arg(table));
  if (out.isEmpty()) throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table));
  return out;
}

void SqliteDatabase::createTable(const QString& name, const QVector<FieldDef>& fields) {
  if (fields.isEmpty()) throw DbError(QStringLiteral("テーブル %1 に列がありません。").arg(name));
  QStringList columns;
  for (const FieldDef& f : fields) {
    QString type;
    switch (f.type) {
      // A size of zero or less is stored as 255, so fields() reads back the same size.
      case FieldType::Text: type = QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255); break;
      case FieldType::DateTime: type = QStringLiteral("DATETIME"); break;
      case FieldType::Long: type = QStringLiteral("INTEGER"); break;
      case FieldType::Double: type = QStringLiteral("REAL"); break;
    }
    columns << quoteName(f.name) + u' ' + type;
  }
  exec(QStringLiteral("CREATE TABLE ") + quoteName(name) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')',
          QStringLiteral("テーブル %1 を作成できません").arg(name));
}

void SqliteDatabase::createIndex(const QString& table, const QString& column) {
  // The index takes the column's name.
  exec(QStringLiteral("CREATE INDEX ") + quoteName(column) + QStringLiteral(" ON ") + quoteName(table) +
              QStringLiteral(" (") + quoteName(column) + u')',
          QStringLiteral("索引 %1 を作成できません").arg(column));
}

std::int64_t SqliteDatabase::execute(const QString& statement) {
  sqlite3* db = handle();
  const dialect::Translation t = dialect::translate(statement);
  // Crosstabs give result sets, not changes, so they are refused here.
  if (t.kind == dialect::Translation::Kind::CrossTab)
    throw DbError(QStringLiteral("クロス集計は結果として開いてください。"));

  auto run = [&](const QString& sql) {
    Stmt s = prepare(db, sql, QStringLiteral("クエリを実行できません"));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) raise(db, rc, QStringLiteral("クエリを実行できません"));
    // The count is sqlite3_changes64 for the connection after all rows are stepped through.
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
    // The read-only URI is bound as text; ATTACH reads it as a URI because the connection was
    // opened with SQLITE_OPEN_URI.
    int rc = sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(attach.get());
    if (rc != SQLITE_DONE) raise(db, rc, QStringLiteral("データベース ファイル %1 を読み込めません").arg(name));
  }
  std::int64_t changed = 0;
  try {
    changed = run(t.sql);
  } catch (const DbError& e) {
    // The detach result is ignored so the error reported is the one from the statement, with the
    // file's name added.
    sqlite3_exec(db, "DETACH DATABASE merge_src", nullptr, nullptr, nullptr);
    throw DbError(QStringLiteral("データベース ファイル %1 を読み込めません: ").arg(name) + e.text(), e.code());
  }
  exec(QStringLiteral("DETACH DATABASE merge_src"), QStringLiteral("データベース ファイル %1 を閉じられません").arg(name));
  return changed;
}

std::unique_ptr<RecordSet> SqliteDatabase::openRecordSet(const QString& source, RecordSetKind kind) {
  // Called only for its check: it throws if the database is closed.
  handle();
  return openSet(conn_, source, kind);
}

std::unique_ptr<RowAppender> SqliteDatabase::appender(const QString& table) {
  const int columns = fieldCount(table);
  QStringList marks;
  for (int i = 1; i <= columns; ++i) marks << QStringLiteral("?%1").arg(i);
  // VALUES has no column list, so each appended row supplies every column in table order, one ?N
  // per column.
  Stmt s = prepare(handle(), QStringLiteral("INSERT INTO ") + quoteName(table) + QStringLiteral(" VALUES (") +
                                marks.join(u',') + u')',
                   QStringLiteral("テーブル %1 に行を追加できません").arg(table));
  return makeAppender(conn_, std::move(s), columns, table);
}

void SqliteDatabase::beginTransaction() { exec(QStringLiteral("BEGIN"), QStringLiteral("トランザクションを開始できません")); }
void SqliteDatabase::commit() { exec(QStringLiteral("COMMIT"), QStringLiteral("変更を確定できません")); }
void SqliteDatabase::rollback() { exec(QStringLiteral("ROLLBACK"), QStringLiteral("変更を取り消せません")); }
// SQLite leaves autocommit mode only while a BEGIN is open, so zero means a transaction is active.
bool SqliteDatabase::inTransaction() const { return sqlite3_get_autocommit(handle()) == 0; }

void SqliteDatabase::setPragma(const QString& assignment) {
  // Only "name=value" with plain words: the text is spliced into the statement.
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z_]+=-?[A-Za-z0-9_]+$"));
  // For example "cache_size=-2000" is accepted, while "journal_mode = WAL" is refused for its
  // spaces.
  if (!shape.match(assignment).hasMatch())
    throw DbError(QStringLiteral("設定 %1 は使えません。").arg(assignment));
  exec(QStringLiteral("PRAGMA ") + assignment, QStringLiteral("設定 %1 を変更できません").arg(assignment));
}

void SqliteDatabase::vacuum() { exec(QStringLiteral("VACUUM"), QStringLiteral("データベースを再構築できません")); }

QVariant SqliteDatabase::singleValue(const QString& query) {
  sqlite3* db = handle();
  const dialect::Translation t = dialect::translate(query);
  if (t.kind != dialect::Translation::Kind::Plain) throw DbError(QStringLiteral("値を一つ返すクエリではありません。"));
  Stmt s = prepare(db, t.sql, QStringLiteral("クエリを実行できません"));
  const int rc = sqlite3_step(s.get());
  // A query that returns no rows gives an invalid QVariant; only the first column of the first row
  // is read.
  if (rc == SQLITE_DONE) return QVariant();
  if (rc != SQLITE_ROW) raise(db, rc, QStringLiteral("クエリを実行できません"));
  return rawValue(s.get(), 0);
}

QStringList SqliteDatabase::indexNames(const QString& table) const {
  const QString context = QStringLiteral("テーブル %1 の索引を読めません").arg(table);
  Stmt s = prepare(handle(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"),
                   context);
  const QByteArray utf8 = table.toUtf8();
  if (const int rc = sqlite3_bind_text(s.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
    raise(handle(), rc, context);
  QStringList out;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) out << rawValue(s.get(), 0).toString();
  if (rc != SQLITE_DONE) raise(handle(), rc, context);
  return out;
}

void SqliteDatabase::dropIndex(const QString& name) {
  exec(QStringLiteral("DROP INDEX ") + quoteName(name), QStringLiteral("索引 %1 を削除できません").arg(name));
}

}  // namespace db
