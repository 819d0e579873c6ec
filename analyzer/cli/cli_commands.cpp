/*
 * Runs the import, merge and query commands of the batch command line. import and merge build a
 * new database at a part path next to the output and check what was produced. Only then is it
 * renamed into place, and the part file is removed on each failure path. Results go to standard
 * output and problems to standard error. query opens a file or connects to a server, runs one
 * query and streams the result as CSV to standard output. Each run installs a BatchPrompterScope,
 * so questions raised inside the store are answered without a user.
 */
#include "analyzer/cli/batch_prompter.h"
#include "analyzer/cli/command_line.h"
#include "analyzer/cli/commands.h"
#include "analyzer/cli/server_options.h"
#include "analyzer/store/import_report.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/stored_db.h"
#include "platform/db/engine.h"
#include "common/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace cli {
namespace {

// A time that is not valid, such as a period never read, shows as a dash.
QString shown(const QDateTime& t) { return t.isValid() ? db::displayText(t, db::FieldType::DateTime) : QStringLiteral("-"); }

// The output is written beside its final name and moved there only when complete, so a
// failed run leaves an older file of that name as it was.
QString partPath(const QString& out) { return out + QStringLiteral(".part"); }

bool moveIntoPlace(const QString& part, const QString& out) {
  // On failure the part file is removed and any existing output keeps its old content.
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(out).constData()) == 0) return true;
  complain(out + QStringLiteral(": cannot write the output file (") + QString::fromLocal8Bit(std::strerror(errno)) +
           QStringLiteral(")"));
  QFile::remove(part);
  return false;
}

bool checkOutput(const QString& out) {
  // Refuses an output that is a folder, or whose folder is missing, before any work starts, so no
  // import runs only to fail at the rename.
  const QFileInfo info(out);
  if (info.isDir()) {
    complain(out + QStringLiteral(": is a folder"));
    return false;
  }
  if (!QFileInfo(info.absolutePath()).isDir()) {
    complain(out + QStringLiteral(": the folder does not exist"));
    return false;
  }
  return true;
}

void summary(const char* what, int files, qint64 rows, const Session& s, const QString& out) {
  // Example line: "merged 3 files, 120000 rows, FIRST to LAST -> out.mdb", with the session's
  // period shown by shown().
  const QString line = QString::fromUtf8(what) + QStringLiteral(" %1 files, %2 rows, %3 to %4 -> %5\n")
                                                      .arg(files)
                                                      .arg(rows)
                                                      .arg(shown(s.periodFirst), shown(s.periodLast), out);
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

// Both folders end in a slash, for file names joined onto them.
Session batchSession() {
  Session s;
  s.tempDir = QDir::tempPath() + QStringLiteral("/");
  s.appDir = QDir::currentPath() + QStringLiteral("/");
  return s;
}

}  // namespace

QString writeCsv(std::FILE* out, db::RecordSet& rs, const CsvOptions& options) {
  // Returns an empty string on success, else the error text. The stdio buffer is flushed first, so
  // earlier output on the same stream lands before the bytes written straight to the descriptor.
  std::fflush(out);
  // The writer gathers its own large blocks: they go straight to the descriptor.
  QFile stream;
  // DontCloseHandle leaves the descriptor open for the stdio stream after the QFile goes away.
  if (!stream.open(fileno(out), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
    return stream.errorString();
  CsvWriter writer(options);
  if (writer.write(rs, stream) == CsvEnd::Failed) return writer.errorString();
  return {};
}

int runImport(const Invocation& line) {
  if (ServerGiven(line)) return runServerImport(line);
  // Each usage problem returns usageError's exit status.
  const auto usage = [&](const QString& why) { return usageError(line.verb(), why); };
  if (line.isSet(QStringLiteral("again"))) return usage(QStringLiteral("--again goes with --server"));
  const QString out = line.value(QStringLiteral("output"));
  if (out.isEmpty()) return usage(QStringLiteral("the output file (-o) is missing"));
  if (line.positional().isEmpty()) return usage(QStringLiteral("no log file given"));
  bool ok = true;
  const int mode = line.value(QStringLiteral("filter-mode"), QStringLiteral("0")).toInt(&ok);
  // A word that is not a number fails toInt, so "--filter-mode x" is refused like "--filter-mode
  // 5"; the default 0 leaves out no lines.
  if (!ok || mode < 0 || mode > 3) return usage(QStringLiteral("--filter-mode takes 0, 1, 2 or 3"));
  if (!checkOutput(out)) return ExitFailed;

  Session s = batchSession();
  s.prefs.notExtFlg = mode;
  s.prefs.notExtTyp = line.value(QStringLiteral("exclude"));
  s.prefs.homePageExts = line.value(QStringLiteral("homepage"), QStringLiteral("htm,html,asp,pl,cgi"));
  // Runs after the filter mode and extension lists are stored on the session.
  GetNotExtList(s);
  // W3C times go into the zone named here, else the analyzer's own setting.
  s.prefs.timeZone = line.isSet(QStringLiteral("time-zone")) ? line.value(QStringLiteral("time-zone"))
                                                              : ReadPreferences(SettingsStore::analyzer()).timeZone;
  // An empty zone passes; any other must be a zone QTimeZone knows.
  if (!s.prefs.timeZone.isEmpty() && !QTimeZone(s.prefs.timeZone.toUtf8()).isValid())
    return usage(QStringLiteral("unknown time zone ") + s.prefs.timeZone);

  // Held for the whole import, so any question the store asks goes to the batch prompter; the
  // previous prompter returns when the function ends.
  BatchPrompterScope batch;
  store::UnattendedImport quiet(complain);  // bad lines: listed, then counted, never asked
  const QString part = partPath(out);
  // The database is built at the part path; out is not touched until moveIntoPlace.
  const RunResult r = ImportLogs(s, part, line.positional(), quiet);
  if (r.end == RunEnd::Failed || r.end == RunEnd::Aborted) {
    complain(QStringLiteral("import failed: ") + r.description);
    QFile::remove(part);
    return ExitFailed;
  }
  // When no log file was taken there is nothing to write, and the part file goes.
  if (r.filesTaken == 0) {
    complain(QStringLiteral("no log file could be read; ") + out + QStringLiteral(" was not written"));
    QFile::remove(part);
    return ExitFailed;
  }
  if (ImportStoredNothing(r)) {
    // The skip summary comes before the failure line, so the reader sees why no line was stored.
    if (const QString skips = ImportSkipSummary(r); !skips.isEmpty()) complain(skips);
    complain(QStringLiteral("no line could be stored; ") + out + QStringLiteral(" was not written"));
    QFile::remove(part);
    return ExitFailed;
  }
  // What was stored is read back: a failed commit answered Ignore must not pass for success.
  qint64 stored = -1;
  try {
    auto database = db::Database::open(part, db::OpenMode::ReadOnlyShared);
    stored = CountLogRows(*database);
    database->close();
  } catch (const db::DbError& e) {
    complain(out + QStringLiteral(": ") + e.text());
  }
  // An open failure leaves stored at -1, whose error was already reported, so only a real count
  // mismatch adds a message. Example: 9,000 read back against 10,000 gives "only 9000 of 10000
  // rows were stored".
  if (stored != r.rows) {
    if (stored >= 0)
      complain(out + QStringLiteral(": only %1 of %2 rows were stored").arg(stored).arg(r.rows));
    QFile::remove(part);
    return ExitFailed;
  }
  if (!moveIntoPlace(part, out)) return ExitFailed;
  // Skips are still listed on success, after the file is in place and before the closing line.
  if (const QString skips = ImportSkipSummary(r); !skips.isEmpty()) complain(skips);
  printText(stdout, ImportClosingLine(r, s, out));
  std::fflush(stdout);
  return ExitOk;
}

int runMerge(const Invocation& line) {
  const QString out = line.value(QStringLiteral("output"));
  if (out.isEmpty()) return usageError(line.verb(), QStringLiteral("the output file (-o) is missing"));
  if (line.positional().isEmpty()) return usageError(line.verb(), QStringLiteral("no database file given"));
  if (!checkOutput(out)) return ExitFailed;

  Session s = batchSession();
  BatchPrompterScope batch;
  ImportObserver quiet;
  const QString part = partPath(out);
  const RunResult r = MergeDatabases(s, part, line.positional(), quiet);
  if (r.end == RunEnd::Failed || r.end == RunEnd::Aborted) {
    complain(QStringLiteral("merge failed: ") + r.description);
    QFile::remove(part);
    return ExitFailed;
  }
  if (r.filesTaken == 0) {
    complain(QStringLiteral("no database file could be read; ") + out + QStringLiteral(" was not written"));
    QFile::remove(part);
    return ExitFailed;
  }
  // Row count and period are read back from the part file. A read error here removes it and fails
  // the run.
  qint64 rows = 0;
  try {
    auto database = db::Database::open(part, db::OpenMode::ReadOnlyShared);
    rows = CountLogRows(*database);
    ReadDataPeriod(s, *database);
    database->close();
  } catch (const db::DbError& e) {
    complain(out + QStringLiteral(": ") + e.text());
    QFile::remove(part);
    return ExitFailed;
  }
  if (!moveIntoPlace(part, out)) return ExitFailed;
  summary("merged", r.filesTaken, rows, s, out);
  return ExitOk;
}

int runQuery(const Invocation& line) {
  const bool server = ServerGiven(line);
  // A file query needs the database file and the query; with --server only the query, the server
  // coming from the option's value.
  if (line.positional().size() != (server ? 1 : 2))
    return usageError(line.verb(), server ? QStringLiteral("one query is needed with --server")
                                          : QStringLiteral("a database file and one query are needed"));
  QString path = server ? line.value(QStringLiteral("server")) : line.positional()[0];
  const QString query = line.positional().last();
  if (!server && !QFileInfo(path).isFile()) {
    complain(path + QStringLiteral(": no such file"));
    return ExitFailed;
  }
  BatchPrompterScope batch;
  try {
    std::unique_ptr<db::Database> database;
    if (server) {
      db::ServerLogin login;
      if (const auto error = ReadServerLogin(line, login)) return usageError(line.verb(), *error);
      auto connected = db::ServerDatabase::connect(login);
      // From here on, messages name the server by its shown name instead of the option's text.
      path = connected->shownName();
      database = std::move(connected);
    } else {
      database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    }
    std::unique_ptr<db::RecordSet> rs = database->openRecordSet(query, db::RecordSetKind::Snapshot);
    CsvOptions options;
    // --cp932 picks the other output encoding; UTF-8 is the default.
    options.encoding = line.isSet(QStringLiteral("cp932")) ? CsvEncoding::Cp932 : CsvEncoding::Utf8;
    if (const QString error = writeCsv(stdout, *rs, options); !error.isEmpty()) {
      // Part of the CSV may already be on standard output when this is reported.
      complain(path + QStringLiteral(": the result was not written completely: ") + error);
      return ExitFailed;
    }
  } catch (const db::DbError& e) {
    complain(path + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

}  // namespace cli
