#pragma once
// Moving rows between a server and database files: a server's rows into a new database
// file that is like any the import makes, and database files into a server, each as one
// import of its own.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/server_import.h"
#include "platform/db/engine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct ServerExportReport {
  qint64 rows = 0;
  QDateTime first, last;  // 接続日時 of the first and the last row; invalid without rows
  // Why no file was written; empty when it was, and after a stop.
  QString failure;
  bool existed = false;  // refused: the file is there and replacing it was not asked for
  bool stopped = false;
};

// Writes the rows of the server's WWW that match the dialect condition `condition` ("" for
// all) into a new database file at `outPath`, in the server's order (接続日時, then the
// order of the log lines), with the table and indexes of a file import. The rows stream
// into a file beside the target that takes its name only when complete: a failure or a
// stop leaves nothing behind, and a file already at `outPath` stays as it was unless
// `replace` is set (then it is replaced at the very end).
ServerExportReport ExportFromServer(db::ServerDatabase& server, const QString& condition, const QString& outPath,
                                    bool replace, ImportObserver& observer);

// Sends the rows of the database files `dbFiles` into the server's WWW, each under an
// import id of its own and in its stored order (the line number is the row's place in the
// file), and records each file once all its rows are stored. A file sent before (same name,
// same first MiB) is left out unless `again`. events.unread tells of a file that is not
// this program's database or cannot be opened, with the texts the file merge shows; the
// others go on. A failure part-way takes back the rows of that file and ends the run; a
// server that cannot be asked whether a file was sent before throws DbError.
ServerImportReport UploadDatabases(db::ServerDatabase& server, const QStringList& dbFiles, bool again,
                                   ImportObserver& observer, const ServerImportEvents& events);
