#include "analyzer/store/log_store.h"

#include "common/file_checks.h"

#include <QFile>
#include <sqlite3.h>

namespace store {

const QVector<db::FieldDef>& wwwFields() {
  using db::FieldType;
  static const QVector<db::FieldDef> fields = {
      {QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"), FieldType::Text, 255},
      {QStringLiteral("ﾕｰｻﾞ名"), FieldType::Text, 255},
      {QStringLiteral("接続日時"), FieldType::DateTime, 0},
      {QStringLiteral("ｻｰﾋﾞｽﾀｲﾌﾟ"), FieldType::Text, 255},
      {QStringLiteral("ｻｰﾊﾞｺﾝﾋﾟｭｰﾀ名"), FieldType::Text, 255},
      {QStringLiteral("ｻｰﾊﾞIPｱﾄﾞﾚｽ"), FieldType::Text, 50},
      {QStringLiteral("作業時間(ﾐﾘ秒)"), FieldType::Long, 0},
      {QStringLiteral("受信ﾊﾞｲﾄ"), FieldType::Long, 0},
      {QStringLiteral("送信ﾊﾞｲﾄ"), FieldType::Long, 0},
      {QStringLiteral("ｻｰﾋﾞｽ状態"), FieldType::Text, 128},
      {QStringLiteral("ｼｽﾃﾑ状態"), FieldType::Text, 50},
      {QStringLiteral("操作内容"), FieldType::Text, 255},
      {QStringLiteral("対象URL"), FieldType::Text, 255},
      {QStringLiteral("ﾊﾟﾗﾒｰﾀ"), FieldType::Text, 255},
  };
  return fields;
}

}  // namespace store

namespace {

QDateTime parseStored(const char* text) {
  // Stored as "yyyy-MM-dd HH:mm:ss".
  return text ? QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QDateTime();
}

}  // namespace

void MakeLogDb(const QString& path) {
  if (FileExists(path) && !QFile::remove(path))
    throw db::DbError(path + QStringLiteral(": 既存のﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを削除できません。"), 70);
  auto database = db::Database::create(path);
  // 16 KiB pages: the bulk load costs the same as with larger ones, and the three index
  // builds that follow it (sorting, then filling the index pages) run about a third
  // faster and in less memory than with 64 KiB pages. The file is still empty, so
  // rebuilding it with the new page size costs nothing.
  sqlite3_exec(database->handle(), "PRAGMA page_size=16384; VACUUM;", nullptr, nullptr, nullptr);
  database->createTable(store::kTable, store::wwwFields());
  database->close();
}

void ReadDataPeriod(Session& session, db::Database& database) {
  // The first and last 接続日時 in order. Each in a query of its own: with the index that
  // reads one key each, where min and max (or a count) in one query scan every row.
  // min() is NULL exactly when no row has a 接続日時, so nothing needs counting.
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT (SELECT min(\"接続日時\") FROM \"WWW\"), (SELECT max(\"接続日時\") FROM \"WWW\")";
  if (sqlite3_prepare_v2(database.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(database.handle()));
    sqlite3_finalize(st);
    throw db::DbError(database.path() + QStringLiteral(": ") + msg, 3061);
  }
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
    session.periodFirst = parseStored(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    session.periodLast = parseStored(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  } else {
    // No rows, no period: a period left from earlier data would label the empty table.
    session.periodFirst = session.periodLast = QDateTime();
  }
  sqlite3_finalize(st);
}

void AddLogIndexes(db::Database& database) {
  // Index builds sort the whole column in memory-sized runs: a bounded cache keeps the
  // memory flat however many rows there are.
  sqlite3_exec(database.handle(), "PRAGMA cache_size=-4096; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;",
               nullptr, nullptr, nullptr);
  for (const auto col : {store::ColTime, store::ColUrl, store::ColClient})
    database.createIndex(store::kTable, store::wwwFields()[col].name);
}

void DropLogIndexes(db::Database& database) {
  // Appending millions of rows to indexed columns costs far more than sorting them
  // once afterwards.
  QStringList names;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(database.handle(),
                         "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'WWW' AND sql IS NOT NULL",
                         -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  for (QString name : names) {
    name.replace(u'"', QStringLiteral("\"\""));
    const QByteArray sql = ("DROP INDEX \"" + name + "\"").toUtf8();
    char* message = nullptr;
    if (sqlite3_exec(database.handle(), sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      const QString text = QString::fromUtf8(message ? message : "");
      sqlite3_free(message);
      throw db::DbError(database.path() + QStringLiteral(": ") + text, 3280);
    }
  }
}

void IndexLogDb(Session& session, const QString& path) {
  auto database = db::Database::open(path, db::OpenMode::ReadWrite);
  AddLogIndexes(*database);
  ReadDataPeriod(session, *database);
  database->close();
}

int chkMdbType(const QString& path) {
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  for (const QString& name : database->tableNames()) {
    if (name == store::kTable) {
      const int count = database->fieldCount(name);
      database->close();
      return count == 8 ? 2 : 1;
    }
  }
  database->close();
  return 0;
}
