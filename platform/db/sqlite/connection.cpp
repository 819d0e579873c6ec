// The SQLite side of every statement: preparing, error texts, values and display texts
// read straight from a statement.

#include "platform/db/sqlite/sqlite_util.h"

#include <QDate>
#include <QTime>

#include <cctype>
#include <string>

namespace db::detail {

Connection::~Connection() {
  // The handle may be null when opening failed; close_v2 defers the close while prepared
  // statements are still alive.
  if (db) sqlite3_close_v2(db);
}

QString explain(int code) {
  // Masking to the low byte maps an extended code to its primary one: SQLITE_IOERR_READ (266) &
  // 0xff = 10, SQLITE_IOERR. Codes without a text give an empty string, so raise() falls back to
  // SQLite's own message.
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
  // The connection's last error message is more specific than the generic text for the code;
  // errstr is used only when there is no handle.
  const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  // The code travels with the exception so callers can tell, for example, busy from corrupt.
  throw DbError(context + QStringLiteral(": ") + (reason.isEmpty() ? detail : reason), code);
}

Stmt prepare(sqlite3* db, const QString& sql, const QString& context) {
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail);
  // Ownership is taken before the error check, so a partly prepared statement is finalized even
  // when raise() throws.
  Stmt s(raw);
  if (rc != SQLITE_OK) raise(db, rc, context);
  // A null statement with SQLITE_OK means the SQL held only whitespace or comments.
  if (!s) throw DbError(context + QStringLiteral(": クエリが空です。"));
  // Only whitespace and semicolons may follow the first statement: "SELECT 1;;" passes, but
  // "SELECT 1; SELECT 2" throws.
  for (; tail && *tail; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
      throw DbError(context + QStringLiteral(": 一度に実行できる文は一つです。"));
  return s;
}

QVariant rawValue(sqlite3_stmt* s, int c) {
  // NULL, and any other type, gives an invalid QVariant. Text and blobs are read with their byte
  // count, so embedded zero bytes are kept.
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
  // Matching is by upper-cased prefix: "varchar(20)" gives Text and "INTEGER" gives Long through
  // "INT". "BLOB", or a column computed by an expression, gives nullopt.
  const QString d = QString::fromUtf8(declared).trimmed().toUpper();
  if (d.startsWith(u"TEXT") || d.startsWith(u"VARCHAR") || d.startsWith(u"CHAR")) return FieldType::Text;
  if (d.startsWith(u"DATE") || d.startsWith(u"TIMESTAMP")) return FieldType::DateTime;
  if (d.startsWith(u"INT") || d.startsWith(u"LONG") || d.startsWith(u"BIGINT")) return FieldType::Long;
  if (d.startsWith(u"REAL") || d.startsWith(u"DOUBLE") || d.startsWith(u"FLOAT") || d.startsWith(u"NUMERIC"))
    return FieldType::Double;
  return std::nullopt;
}

QString quoteName(const QString& name) {
  QString out = name;
  // Embedded quotes are doubled: a"b becomes "a""b".
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

namespace {

bool digits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

int number(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// 'YYYY-MM-DD' at p, a valid date.
bool storedDate(const char* p) {
  // The digit checks run first so number() only ever sees digits; QDate::isValid then rejects days
  // such as the 30th of February.
  return digits(p, 4) && p[4] == '-' && digits(p + 5, 2) && p[7] == '-' && digits(p + 8, 2) &&
         QDate::isValid(number(p, 4), number(p + 5, 2), number(p + 8, 2));
}

// The stored forms 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS' as the grid shows them:
// 'YYYY/MM/DD' and 'YYYY/MM/DD H:MM:SS'. False for anything else.
bool storedDateText(const char* p, int n, std::string& out) {
  if ((n != 10 && n != 19) || !storedDate(p)) return false;
  if (n == 19 && !(p[10] == ' ' && digits(p + 11, 2) && p[13] == ':' && digits(p + 14, 2) && p[16] == ':' &&
                   digits(p + 17, 2) && QTime::isValid(number(p + 11, 2), number(p + 14, 2), number(p + 17, 2))))
    return false;
  out.assign(p, std::size_t(n));
  out[4] = '/';
  out[7] = '/';
  // Only the hour loses its leading zero: " 07:05:00" is shown as " 7:05:00".
  if (n == 19 && out[11] == '0') out.erase(11, 1);
  return true;
}

}  // namespace

// The returned view points either into SQLite's column buffer, valid until the statement next
// steps or resets, or into `scratch`. NULL gives an empty view, and an INTEGER is shown as the
// text SQLite converts it to.
std::string_view displayUtf8(sqlite3_stmt* s, int column, FieldType type, std::string& scratch) {
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
      const int n = sqlite3_column_bytes(s, column);
      if (!p) break;
      // Only stored text is tried as a date; an integer in a date column is shown as its digits.
      if (type == FieldType::DateTime && sqlite3_column_type(s, column) == SQLITE_TEXT) {
        if (storedDateText(p, n, scratch)) return scratch;
        // Text of date length that failed the stored-date check goes through the value conversion
        // below; text of any other length is shown as stored.
        if (n == 10 || n == 19) break;  // close to a date: let the value decide
      }
      return {p, std::size_t(n)};
    }
    default: break;
  }
  // Floats, blobs and near-date texts reach this point: they are converted to a field value and
  // shown as that type displays.
  const QByteArray text = displayText(toValue(rawValue(s, column), type), type).toUtf8();
  scratch.assign(text.constData(), std::size_t(text.size()));
  return scratch;
}

}  // namespace db::detail
