#pragma once
// The table WWW that holds one row per log line, and how a database file is made,
// finished and recognised.

#include "analyzer/store/session.h"
#include "platform/db/engine.h"

#include <QString>
#include <QVector>

namespace store {

// Column positions of WWW, in table order.
enum Column {
  ColClient, ColUser, ColTime, ColService, ColServerName, ColServerIp, ColTimeTaken,
  ColBytesIn, ColBytesOut, ColStatus, ColWinStatus, ColOperation, ColUrl, ColParams,
  ColumnCount
};

const QVector<db::FieldDef>& wwwFields();
inline const QString kTable = QStringLiteral("WWW");

}  // namespace store

// The first column of the analyzer's table WWW that the database's WWW lacks; empty when
// it has them all. A table of that name with other columns is not ours.
QString MissingLogColumn(const db::Database& database);

// Replaces the file at `path` with a new database holding an empty WWW.
void MakeLogDb(const QString& path);
// Adds the three indexes and sets session.periodFirst / periodLast.
void IndexLogDb(Session& session, const QString& path);
// Drops every index on WWW (before appending many rows) and adds the three again.
void DropLogIndexes(db::Database& database);
void AddLogIndexes(db::Database& database);
// The settings of a work database while many rows are written: no journal, no syncing,
// a small page cache.
void TuneForBulkWrites(db::Database& database);
// Rows of WWW.
qint64 CountLogRows(db::Database& database);
// Reads the first and last 接続日時 of an open database into the session; both become
// invalid when WWW has no rows.
void ReadDataPeriod(Session& session, db::Database& database);
// 1 this program's log database, 2 the NCSA variant's (8 columns), 0 any other database.
// A file that is not a database throws db::DbError.
int chkMdbType(const QString& path);
