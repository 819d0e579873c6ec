#pragma once
// Small pieces shared by the SQLite engine and its result sets: the connection that
// result sets keep alive, statement ownership, values read from statements and error texts.

#include "platform/db/engine.h"
#include "platform/db/engine_detail.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace db::detail {

// Result sets share the connection, so a set outliving its Database stays usable.
struct Connection {
  sqlite3* db = nullptr;
  QString path;
  ~Connection();
};
using ConnectionPtr = std::shared_ptr<Connection>;

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Prepares exactly one statement; throws DbError with `context` on failure.
Stmt prepare(sqlite3* db, const QString& sql, const QString& context);

[[noreturn]] void raise(sqlite3* db, int code, const QString& context);
// A user-facing explanation of an SQLite result code ("" when there is nothing better
// than SQLite's own message).
QString explain(int code);

// The value of a result column as stored: null, qint64, double, QString or QByteArray.
QVariant rawValue(sqlite3_stmt* s, int column);
// The field type a declared column type maps to, if it is one of ours.
std::optional<FieldType> typeFromDeclared(const char* declared);
// displayText() of a result column straight from the statement, in UTF-8, for the common
// cases (null, integers, text, stored date-times); anything else goes through the value.
// `scratch` holds the text when it cannot point into the statement.
std::string_view displayUtf8(sqlite3_stmt* s, int column, FieldType type, std::string& scratch);

QString quoteName(const QString& name);

// Adds the functions our translated queries call (the wildcard matcher behind REGEXP).
void registerFunctions(sqlite3* db);

// Cross tabs over tables of at least this many rows are counted in two halves at once
// (tests lower it to reach that path with a small table).
void setCrossTabSplitRows(std::int64_t rows);

// A row appender over the prepared INSERT `stmt` of `table` with `columns` columns.
std::unique_ptr<RowAppender> makeAppender(ConnectionPtr conn, Stmt stmt, int columns, const QString& table);

// Opens a result set of `source` (a table name or a dialect query) on `conn`.
std::unique_ptr<RecordSet> openSet(const ConnectionPtr& conn, const QString& source, RecordSetKind kind);

}  // namespace db::detail
