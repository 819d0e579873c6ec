#pragma once
// Importing log files into a server: each file is read here with the same readers as the
// file import and its rows go to the server in large blocks under an import id of their
// own. A file counts only once it is recorded as imported; one that fails part-way has its
// rows deleted again (and hidden meanwhile), so a second run stores every row once.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What happened to each file, as it happens.
struct ServerImportEvents {
  // The file was imported before (same name, same first MiB) and is left out.
  std::function<void(const QString& path, const db::ServerDatabase::ImportedFile& before)> importedBefore;
  // The file is not a log, or cannot be read.
  std::function<void(const QString& path, const QString& why)> unread;
  // The file's rows are stored and recorded.
  std::function<void(const QString& path, qint64 rows)> stored;
};

struct ServerImportReport {
  int filesStored = 0;
  int filesBefore = 0;  // left out: imported before
  int filesUnread = 0;
  qint64 rows = 0;
  qint64 linesSkipped = 0;
  qint64 valuesCut = 0;
  // Set when the run broke off: what failed and how far the run had got. The rows of
  // the file it broke off in were taken back; files stored before it stay.
  QString failure;
  QStringList unreachedServers;  // still holding hidden rows of that file
  db::ServerDatabase::Collected collected;  // left by earlier runs and deleted first
  bool stopped = false;
};

// The SHA-256 of the first MiB of a file as stored (compressed or not), in hex; empty
// when it cannot be read.
QString HeadHash(const QString& path);

// The steps every kind of file takes on its way into a server (log files here, database
// files in server_transfer.h).
//
// The record of the file at `path` before its rows go: its name, size, head hash and
// this machine.
db::ServerDatabase::ImportedFile ServerFileRecord(const QString& path);
// Deletes what imports that were killed or lost to another run of the same file left on
// the server (once per run, before its first file); a failure to collect stops no import.
db::ServerDatabase::Collected CollectBeforeImport(db::ServerDatabase& server);
// Stores the rows appended under record.importId and records the file with `rows` rows.
// When another import of the same file (not asked for again) shows instead, that
// import's record comes back and this one's rows are already withdrawn. Throws DbError.
std::optional<db::ServerDatabase::ImportedFile> CompleteServerImport(db::ServerDatabase& server,
                                                                     db::RowAppender& appender,
                                                                     db::ServerDatabase::ImportedFile& record,
                                                                     qint64 rows);
// Deletes the rows of an import that did not complete; returns the servers that could
// not be reached.
QStringList TakeBackServerImport(db::ServerDatabase& server, quint64 importId);

// Imports `files` into the table WWW of `server`, with the filter and time zone of
// `session`'s preferences. `again` imports files that were imported before.
ServerImportReport ImportIntoServer(db::ServerDatabase& server, Session& session, const QStringList& files, bool again,
                                    ImportObserver& observer, const ServerImportEvents& events);
