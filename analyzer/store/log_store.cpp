#include "analyzer/store/log_store.h"

#include "analyzer/store/guarded_step.h"
#include "common/file_checks.h"
#include "common/run_errors.h"

#include <QFile>
#include <QSet>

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

QDateTime parseStored(const QString& text) {
  // Stored as "yyyy-MM-dd HH:mm:ss", the clock as logged.
  return db::wallClockOf(text);
}

}  // namespace

void MakeLogDb(const QString& path) {
  if (FileExists(path) && !QFile::remove(path))
    throw store::StepError{path + QStringLiteral(": 既存のﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを削除できません。"), run_error::PathAccess};
  auto database = db::Database::create(path);
  // 16 KiB pages: the bulk load costs the same as with larger ones, and the three index
  // builds that follow it (sorting, then filling the index pages) run about a third
  // faster and in less memory than with 64 KiB pages. The file is still empty, so
  // rebuilding it with the new page size costs nothing.
  database->setPragma(QStringLiteral("page_size=16384"));
  database->vacuum();
  database->createTable(store::kTable, store::wwwFields());
  database->close();
}

void TuneForBulkWrites(db::Database& database) {
  // The work database is rebuilt by every import and merge: no journal, no syncing. Index
  // builds sort the whole column in memory-sized runs: a bounded cache keeps the memory
  // flat however many rows there are.
  database.setPragma(QStringLiteral("journal_mode=OFF"));
  database.setPragma(QStringLiteral("synchronous=OFF"));
  database.setPragma(QStringLiteral("cache_size=-4096"));
}

void ReadDataPeriod(Session& session, db::Database& database) {
  // The first and last 接続日時 in order. Each in a query of its own: with the index that
  // reads one key each, where min and max (or a count) in one query scan every row.
  // min() is NULL exactly when no row has a 接続日時, so nothing needs counting.
  const QVariant first = database.singleValue(QStringLiteral("SELECT min([接続日時]) FROM WWW"));
  if (first.isNull()) {
    // No rows, no period: a period left from earlier data would label the empty table.
    session.periodFirst = session.periodLast = QDateTime();
    return;
  }
  const QVariant last = database.singleValue(QStringLiteral("SELECT max([接続日時]) FROM WWW"));
  session.periodFirst = parseStored(first.toString());
  session.periodLast = parseStored(last.toString());
}

qint64 CountLogRows(db::Database& database) {
  return database.singleValue(QStringLiteral("SELECT count(*) FROM WWW")).toLongLong();
}

void AddLogIndexes(db::Database& database) {
  TuneForBulkWrites(database);
  for (const auto col : {store::ColTime, store::ColUrl, store::ColClient})
    database.createIndex(store::kTable, store::wwwFields()[col].name);
}

void DropLogIndexes(db::Database& database) {
  // Appending millions of rows to indexed columns costs far more than sorting them
  // once afterwards.
  for (const QString& name : database.indexNames(store::kTable)) database.dropIndex(name);
}

void IndexLogDb(Session& session, const QString& path) {
  auto database = db::Database::open(path, db::OpenMode::ReadWrite);
  AddLogIndexes(*database);
  ReadDataPeriod(session, *database);
  database->close();
}

QString MissingLogColumn(const db::Database& database) {
  QSet<QString> have;
  for (const db::FieldDef& f : database.fields(store::kTable)) have.insert(f.name.toUpper());
  for (const db::FieldDef& f : store::wwwFields())
    if (!have.contains(f.name.toUpper())) return f.name;
  return QString();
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
