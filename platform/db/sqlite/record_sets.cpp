// The three kinds of result set.
//
// Queries over one table (the views over WWW) become key sets: only the rowids are
// collected, in query order, and each row is read by rowid when it is shown. A dynaset
// collects its keys in chunks so a grid over millions of rows opens at once; a snapshot
// or table set collects them all when it opens. Everything else (grouped tallies,
// DISTINCT, cross tabs) is small and read whole into memory.

#include "platform/db/sqlite/sets.h"

#include <QRegularExpression>

namespace db::detail {

QVector<FieldType> columnTypes(sqlite3_stmt* s, const MemoryData& data, int firstColumn, int count) {
  QVector<std::optional<FieldType>> declared(firstColumn + count);
  if (s)
    for (int c = 0; c < firstColumn + count; ++c) declared[c] = typeFromDeclared(sqlite3_column_decltype(s, c));
  return columnTypes(declared, data, firstColumn, count);
}

MemorySet::Reopen reopenOn(const ConnectionPtr& conn) {
  return [conn](const QString& query, RecordSetKind kind) { return openSet(conn, query, kind); };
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
  return std::make_unique<MemorySet>(std::move(data), names, types, kind, source, reopenOn(conn));
}

namespace {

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
    return openKeySet(conn, q, kind == RecordSetKind::Table ? QString() : trimmed, base, kind);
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
      return openKeySet(conn, *q, source, source, kind);
    } catch (const DbError&) {
      // A source without rowids (a view, for one): read it whole instead.
    }
  }
  return readWhole(conn, std::move(stmt), source, kind);
}

}  // namespace db::detail
