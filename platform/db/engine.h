#pragma once
// The database engine's interface: databases, tables, indexes, statements and result
// sets. Queries arrive in the analyzer's query dialect (Like with * and ?, #date#
// literals, DateValue, Weekday, DatePart, Format, [names], TRANSFORM ... PIVOT, ... IN
// 'file') and each engine translates them before they run (dialect.h). Two engines
// implement it: SQLite over database files (platform/db/sqlite/, Database::create and
// Database::open) and a ClickHouse server or cluster over HTTP (platform/db/clickhouse/,
// ServerDatabase::connect). Only the code that opens a database picks the engine.
//
// Every failure throws DbError with a text meant for the user.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

// The engine's own result codes that callers tell apart. Any other engine code reaches
// callers only inside a DbError, to be shown.
namespace engine_code {
constexpr int Error = 1;
constexpr int Permission = 3;
constexpr int Busy = 5;
constexpr int NoMemory = 7;
constexpr int Interrupted = 9;
constexpr int ReadOnly = 8;
constexpr int IoError = 10;
constexpr int Corrupt = 11;
constexpr int DiskFull = 13;
constexpr int CantOpen = 14;
constexpr int NotADatabase = 26;
}  // namespace engine_code

// `code` is always one of the engine's result codes (engine_code), 0 when there is none.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& text, int code = 0);
  QString text() const { return text_; }
  int code() const { return code_; }

 private:
  QString text_;
  int code_;
};

enum class FieldType { Text, DateTime, Long, Double };

// The most pivot columns a cross tab may have; a query that would make more fails with a
// DbError saying so.
constexpr int kMaxCrossTabColumns = 10000;

struct FieldDef {
  QString name;
  FieldType type = FieldType::Text;
  int size = 255;  // text only: the most bytes the column holds
};

enum class OpenMode { ReadWrite, ReadOnlyShared };

// Snapshot: read whole into memory. Dynaset: keeps only row keys in query order and
// reads rows when asked (queries over one table). Table: a whole table in stored order.
enum class RecordSetKind { Snapshot, Dynaset, Table };

// The text a grid shows for a value: date-times as yyyy/MM/dd H:mm:ss, numbers as
// plain digits, NULL as "".
QString displayText(const QVariant& value, FieldType type);

// A logged time as a value: its date and clock exactly as logged, carried in UTC, a zone
// without summer time, so that they never pass through this machine's zone (an hour the
// zone skips or repeats stays as logged). Every date-time value of a result is one of
// these; compare them only with each other, and do arithmetic on them as on a clock.
QDateTime wallClock(const QDate& day, const QTime& time);
// The text of a logged time, "yyyy-MM-dd HH:mm:ss" as stored or served (a 'T' for the
// space, and anything after the seconds, allowed) or "yyyy/MM/dd HH:mm:ss", as a
// wallClock(); invalid for anything else.
QDateTime wallClockOf(const QString& text);

// The rows of a result read once, first to last, as the texts a grid shows, in UTF-8.
// Writing a file of millions of rows this way builds no value object per cell.
class TextRows {
 public:
  virtual ~TextRows() = default;
  virtual int fieldCount() const = 0;
  virtual QString fieldName(int i) const = 0;
  // Rows known so far; grows while a dynaset is still collecting its keys.
  virtual std::int64_t known() const = 0;
  // Moves to the next row (the first, on the first call); false after the last.
  virtual bool next() = 0;
  // displayText() of field i of the current row, in UTF-8; valid until next().
  virtual std::string_view text(int i) = 0;
};

class RecordSet {
 public:
  virtual ~RecordSet() = default;

  virtual int fieldCount() const = 0;
  virtual QString fieldName(int i) const = 0;
  virtual FieldType fieldType(int i) const = 0;
  int fieldIndex(const QString& name) const;  // -1 when absent (case-insensitive)

  // Row count. A dynaset may still be collecting its keys: then this is the number
  // collected so far and `isComplete()` is false; moveLast() completes it.
  virtual std::int64_t recordCount() = 0;
  virtual bool isComplete() const { return true; }
  // Collects more keys of an incomplete dynaset; returns true when complete.
  virtual bool fetchMoreKeys(int /*maxRows*/) { return true; }
  // Whether moving over the rows, counting them or reading them may wait on a server. A
  // window reads such a set on a worker thread only, one call at a time.
  virtual bool remote() const { return false; }

  virtual bool bof() const = 0;
  virtual bool eof() const = 0;
  virtual void moveFirst() = 0;
  virtual void moveLast() = 0;
  virtual void moveNext() = 0;
  virtual void movePrevious() = 0;
  virtual void moveTo(std::int64_t position) = 0;  // 0-based absolute position
  virtual std::int64_t position() const = 0;       // -1 before first / after last

  // Values of the current row.
  virtual QVariant value(int i) = 0;
  QVariant value(const QString& name);
  QString text(int i) { return displayText(value(i), fieldType(i)); }

  // Its rows from the first, read once, with the set's fields at positions `fields` in
  // that order (empty: every field). The set's own current row may move meanwhile, and
  // it must outlive the rows.
  virtual std::unique_ptr<TextRows> textRows(const QList<int>& fields);

  // The dialect text this set was opened from ("" for a table set).
  virtual QString source() const = 0;
  // A new set of the same kind over the same rows, ordered by `sortClause`
  // (dialect text such as "[対象URL] desc").
  virtual std::unique_ptr<RecordSet> resorted(const QString& sortClause) = 0;
};

// Fast row insertion for the import: one prepared statement over all columns of a table.
// Values are bound by 0-based column position; text is UTF-8 that must stay valid until
// append() returns.
class RowAppender {
 public:
  virtual ~RowAppender() = default;
  virtual void bindText(int column, const char* utf8, int bytes) = 0;
  virtual void bindText(int column, const QString& text) = 0;
  virtual void bindInt64(int column, std::int64_t value) = 0;
  virtual void bindNull(int column) = 0;
  // A date-time column: stored as text 'YYYY-MM-DD HH:MM:SS'.
  virtual void bindDateTime(int column, const QDateTime& value);
  virtual void append() = 0;  // inserts the row and clears the bindings
  // Stores every row appended so far, where an engine sends them in blocks; a failure
  // throws. Rows not finished when the appender goes are dropped.
  virtual void finish() {}
};

class Database {
 public:
  // Creates a new, empty database file; fails if the file cannot be created or exists.
  static std::unique_ptr<Database> create(const QString& path);
  // Opens an existing database file; fails with a clear text when the file is missing,
  // unreadable or not a database.
  static std::unique_ptr<Database> open(const QString& path, OpenMode mode = OpenMode::ReadWrite);

  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  virtual QString path() const = 0;
  virtual void close() = 0;

  virtual QStringList tableNames() const = 0;  // in stored order, names as written
  int fieldCount(const QString& table) const;
  virtual QVector<FieldDef> fields(const QString& table) const = 0;

  virtual void createTable(const QString& name, const QVector<FieldDef>& fields) = 0;
  // Non-unique, non-primary index on one column, named like the column.
  virtual void createIndex(const QString& table, const QString& column) = 0;

  // Runs a dialect statement that returns no rows; returns the rows it changed.
  virtual std::int64_t execute(const QString& statement) = 0;

  // `source` is a table name (Table kind, or any kind) or a dialect query.
  virtual std::unique_ptr<RecordSet> openRecordSet(const QString& source,
                                                   RecordSetKind kind = RecordSetKind::Snapshot) = 0;

  virtual std::unique_ptr<RowAppender> appender(const QString& table) = 0;

  virtual void beginTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // True while a transaction begun here (or left open by a failed statement) is open.
  virtual bool inTransaction() const = 0;

  // Sets one engine setting, "page_size=16384" or "journal_mode=OFF".
  virtual void setPragma(const QString& assignment) = 0;
  // Rebuilds the file; needed after changing page_size.
  virtual void vacuum() = 0;
  // The first column of the first row of a dialect query; null when there is no row.
  virtual QVariant singleValue(const QString& query) = 0;
  // The number of rows a dialect query gives, counted by the engine without reading them.
  virtual std::int64_t rowCount(const QString& query) = 0;
  // The days with rows of a date-time column, found by walking the column's index one
  // day at a time (one seek per day, so the work grows with the days, not the rows):
  // days from `from` to `to` that have a row matching the dialect `condition` ("" for
  // any) and whose weekday (Sunday first) `weekdays` takes. `first` is the earliest value
  // on the first such day, `last` the latest on the last; both invalid without days.
  struct DayWalk {
    int days = 0;
    QDateTime first, last;
  };
  virtual DayWalk walkDays(const QString& table, const QString& column, const QDate& from, const QDate& to,
                           const QString& condition, const std::array<bool, 7>& weekdays) = 0;
  // A call that breaks off whatever statement runs on this database, from any thread: the
  // statement fails with engine_code::Interrupted. Harmless once the database is closed.
  virtual std::function<void()> interrupter() const = 0;
  // Names of the indexes made on `table` (not those the engine keeps for itself).
  virtual QStringList indexNames(const QString& table) const = 0;
  virtual void dropIndex(const QString& name) = 0;

 protected:
  Database() = default;
};

// A server to connect to. The password is held only in memory.
struct ServerLogin {
  QString url;  // the HTTP interface, http:// or https://, without user or password
  QString user;  // empty: the server's default user
  QString password;
  QString database;
  QString caFile;  // PEM certificates trusted besides the system's, for https
  int timeoutMs = 120000;  // the longest silence of a server before an exchange fails
};

// A database on a ClickHouse server or cluster. Besides what every database does, it
// keeps a table of the log files imported into it, and rows carry their place (the
// import and the line) so that they come back in the order the log gave them. Rows of an
// import show only once its file is recorded as complete.
class ServerDatabase : public Database {
 public:
  // Connects and checks that the server answers and the login is taken; the database
  // itself may not exist yet (createLayout makes it).
  static std::unique_ptr<ServerDatabase> connect(const ServerLogin& login);
  // Whether a server URL carries what may be a secret: a user or password before its host,
  // or anything after "?" or "#" (the server takes "?password=" too). Such a URL is
  // refused and never repeated.
  static bool urlCarriesSecrets(const QString& url);
  // The URL as shown to the user: scheme, host, port and path only.
  static QString shownUrl(const QString& url);

  // The statements that make the layout of `table` with `fields`, ordered by the
  // date-time column `timeColumn`: on one server, or with `cluster` a table on every
  // shard and a distributed table over them under `table`. For a cluster the statements
  // are run on every shard.
  static QStringList layoutStatements(const QString& database, const QString& table, const QVector<FieldDef>& fields,
                                      const QString& timeColumn, const QString& cluster);
  // Runs them (on every shard of `cluster`); an existing layout is left as it is.
  virtual void createLayout(const QString& table, const QVector<FieldDef>& fields, const QString& timeColumn,
                            const QString& cluster) = 0;
  virtual QString serverVersion() = 0;
  // Whether the login may only read (the server's readonly setting is not 0): imports and
  // uploads are refused by the server.
  virtual bool readOnly() const = 0;
  // The URL and database as shown to the user.
  virtual QString shownName() const = 0;

  struct ImportedFile {
    QString name;  // the file's name without its folder
    qint64 size = 0;
    QString headHash;  // SHA-256 of its first MiB, in hex
    qint64 rows = 0;
    QDateTime importedAt;  // UTC
    QString host;  // the machine that imported it
    quint64 importId = 0;
  };
  // The import of the file with this name and first MiB that shows; nullopt when none.
  virtual std::optional<ImportedFile> findImported(const QString& name, const QString& headHash) = 0;
  // Claims an import of `file` before its first row is sent, and sets its import id:
  // larger than any id claimed before, so readers that do not know it yet never see its
  // rows. `again` asks for a second copy of a file imported before.
  virtual void claimImport(ImportedFile& file, bool again) = 0;
  // An appender for the rows of one import into `table`: its fields in order, then the
  // line number (a Long), tagged with `importId`. While it is in use the claim is renewed
  // now and then, so that a collection never takes a running import for an abandoned one.
  virtual std::unique_ptr<RowAppender> importAppender(const QString& table, quint64 importId) = 0;
  // Records a completed import: from now on its rows show, unless another import of the
  // same file (not asked for again) with a smaller id is recorded too. Then only that one
  // shows, this one is withdrawn, and that one is returned. A failure to record withdraws
  // this import before it throws, where the server can still be reached.
  virtual std::optional<ImportedFile> completeImport(const ImportedFile& file) = 0;
  // Takes back an import that did not complete: withdraws it, then deletes its rows on
  // every server. Returns the servers that could not be reached (the rows stay hidden
  // there until a collection deletes them).
  virtual QStringList dropImport(const QString& table, quint64 importId) = 0;

  // What a collection removed: imports claimed and never recorded (a run that was
  // killed), imports that lost to another of the same file, and withdrawn imports whose
  // rows were still there.
  struct Collected {
    int imports = 0;
    qint64 rows = 0;
    QStringList unreached;  // servers where rows are left for the next collection
  };
  // Deletes the rows of imports abandoned at least `minAgeSeconds` ago (and of withdrawn
  // ones) from `table` on every server.
  virtual Collected collectAbandoned(const QString& table, qint64 minAgeSeconds) = 0;
  // The time after which a claimed import that stopped renewing its claim is abandoned.
  static constexpr qint64 kAbandonedAfterSeconds = 600;
};

}  // namespace db
