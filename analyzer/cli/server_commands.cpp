// The commands that set up a server and import into it.

#include "analyzer/cli/batch_prompter.h"
#include "analyzer/cli/command_line.h"
#include "analyzer/cli/commands.h"
#include "analyzer/cli/server_options.h"
#include "analyzer/store/import_report.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/server_import.h"
#include "common/settings_store.h"

#include <QDir>
#include <QTimeZone>

namespace cli {

// Counts are printed only when at least one import was collected. Servers that could not be
// reached only produce a warning on standard error; the caller decides the exit status.
void TellCollected(const db::ServerDatabase::Collected& c) {
  if (c.imports > 0)
    printText(stdout, QStringLiteral("collected: %1 imports that no longer show, %2 rows deleted\n").arg(c.imports).arg(c.rows));
  if (!c.unreached.isEmpty())
    complain(QStringLiteral("rows of imports that no longer show stay hidden on %1 until it can be reached")
                 .arg(c.unreached.join(QStringLiteral(", "))));
}

// With --print nothing is contacted: the layout statements go to standard output, each ended by
// ";". Otherwise the server is connected, a WWW table lacking one of this program's columns stops
// the run with 1, and the layout is created. Imports abandoned for longer than
// kAbandonedAfterSeconds are then collected.
int runServerInit(const Invocation& line) {
  if (!line.positional().isEmpty()) return usageError(line.verb(), QStringLiteral("takes no file"));
  const QString cluster = line.value(QStringLiteral("cluster"));
  // The same "tavrin" default is used by ReadServerLogin, so the printed statements and a real
  // init name the same database.
  const QString database = line.value(QStringLiteral("database"), QStringLiteral("tavrin"));
  const QVector<db::FieldDef>& fields = store::wwwFields();
  const QString timeColumn = fields[store::ColTime].name;
  if (line.isSet(QStringLiteral("print"))) {
    QString text;
    if (!cluster.isEmpty())
      text += QStringLiteral("-- On every server of the cluster %1 (ON CLUSTER needs a coordination service):\n").arg(cluster);
    for (const QString& s : db::ServerDatabase::layoutStatements(database, store::kTable, fields, timeColumn, cluster))
      text += s + QStringLiteral(";\n");
    printText(stdout, text);
    return ExitOk;
  }
  if (!ServerGiven(line)) return usageError(line.verb(), QStringLiteral("--server is needed (or --print)"));
  db::ServerLogin login;
  if (const auto error = ReadServerLogin(line, login)) return usageError(line.verb(), *error);
  try {
    auto server = db::ServerDatabase::connect(login);
    // Someone else's WWW is left alone, as a foreign database file is.
    try {
      // When the database does not exist yet, tableNames throws, and the catch below swallows only
      // that call's error so createLayout can make the database. Errors from later steps reach the
      // outer handler.
      if (server->tableNames().contains(store::kTable))
        if (const QString missing = MissingLogColumn(*server); !missing.isEmpty()) {
          complain(server->shownName() + QStringLiteral(": the table WWW there is not this program's (it has no ") +
                   missing + QStringLiteral(" column); nothing was changed"));
          return ExitFailed;
        }
    } catch (const db::DbError&) {
      // No database yet: the layout makes it.
    }
    server->createLayout(store::kTable, fields, timeColumn, cluster);
    printText(stdout, QStringLiteral("%1: ready (ClickHouse %2)%3\n")
                          .arg(server->shownName(), server->serverVersion(),
                               cluster.isEmpty() ? QString() : QStringLiteral(", cluster ") + cluster));
    TellCollected(server->collectAbandoned(store::kTable, db::ServerDatabase::kAbandonedAfterSeconds));
  } catch (const db::DbError& e) {
    complain(db::ServerDatabase::shownUrl(login.url) + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

// --min-age defaults to kAbandonedAfterSeconds. A value that is not a whole number, or is
// negative, is a usage error, while 0 is accepted.
int runServerClean(const Invocation& line) {
  if (!line.positional().isEmpty()) return usageError(line.verb(), QStringLiteral("takes no file"));
  if (!ServerGiven(line)) return usageError(line.verb(), QStringLiteral("--server is needed"));
  bool ok = true;
  const qint64 minAge =
      line.value(QStringLiteral("min-age"), QString::number(db::ServerDatabase::kAbandonedAfterSeconds)).toLongLong(&ok);
  if (!ok || minAge < 0) return usageError(line.verb(), QStringLiteral("--min-age takes a number of seconds"));
  db::ServerLogin login;
  if (const auto error = ReadServerLogin(line, login)) return usageError(line.verb(), *error);
  try {
    auto server = db::ServerDatabase::connect(login);
    const auto c = server->collectAbandoned(store::kTable, minAge);
    TellCollected(c);
    if (c.imports == 0) printText(stdout, server->shownName() + QStringLiteral(": nothing to collect\n"));
    // The exit status is 1 whenever a server was unreached, even if rows were collected elsewhere.
    return c.unreached.isEmpty() ? ExitOk : ExitFailed;
  } catch (const db::DbError& e) {
    complain(db::ServerDatabase::shownUrl(login.url) + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
}

// Reports in this order: collected imports, unreached servers, then the outcome. A failure prints
// the partial summary marked "before the break" and a stop prints none; both return 1. A clean run
// also returns 1 when filesStored and filesBefore are both zero.
int EndServerRun(const ServerImportReport& r, const QString& server, const QString& run, const QString& done) {
  TellCollected(r.collected);
  if (!r.unreachedServers.isEmpty())
    complain(QStringLiteral("rows of the broken-off file stay hidden on %1 until it can be reached")
                 .arg(r.unreachedServers.join(QStringLiteral(", "))));
  // For example, 3 files and 1200 rows give "3 files, 1200 rows -> " followed by the server's
  // shown name.
  const QString summary = QStringLiteral("%1 files, %2 rows -> %3\n").arg(r.filesStored).arg(r.rows).arg(server);
  if (!r.failure.isEmpty()) {
    complain(run + QStringLiteral(" broken off: ") + r.failure);
    printText(stdout, done + QStringLiteral(" before the break: ") + summary);
    return ExitFailed;
  }
  if (r.stopped) {
    complain(run + QStringLiteral(" stopped"));
    return ExitFailed;
  }
  printText(stdout, done + u' ' + summary);
  return r.filesStored == 0 && r.filesBefore == 0 ? ExitFailed : ExitOk;
}

// Before anything is read, -o is refused and at least one log file is required. --filter-mode must
// parse as an integer from 0 to 3, and it defaults to 0.
int runServerImport(const Invocation& line) {
  const auto usage = [&](const QString& why) { return usageError(line.verb(), why); };
  if (line.isSet(QStringLiteral("output"))) return usage(QStringLiteral("-o and --server cannot both be given"));
  if (line.positional().isEmpty()) return usage(QStringLiteral("no log file given"));
  bool ok = true;
  const int mode = line.value(QStringLiteral("filter-mode"), QStringLiteral("0")).toInt(&ok);
  if (!ok || mode < 0 || mode > 3) return usage(QStringLiteral("--filter-mode takes 0, 1, 2 or 3"));
  db::ServerLogin login;
  if (const auto error = ReadServerLogin(line, login)) return usage(*error);

  Session s;
  s.tempDir = QDir::tempPath() + QStringLiteral("/");
  s.appDir = QDir::currentPath() + QStringLiteral("/");
  s.prefs.notExtFlg = mode;
  s.prefs.notExtTyp = line.value(QStringLiteral("exclude"));
  s.prefs.homePageExts = line.value(QStringLiteral("homepage"), QStringLiteral("htm,html,asp,pl,cgi"));
  // An explicit --time-zone wins over the zone saved in the analyzer's preferences. An empty zone
  // passes unchecked, while a non-empty one must be an id QTimeZone knows.
  s.prefs.timeZone = line.isSet(QStringLiteral("time-zone")) ? line.value(QStringLiteral("time-zone"))
                                                              : ReadPreferences(SettingsStore::analyzer()).timeZone;
  if (!s.prefs.timeZone.isEmpty() && !QTimeZone(s.prefs.timeZone.toUtf8()).isValid())
    return usage(QStringLiteral("unknown time zone ") + s.prefs.timeZone);

  BatchPrompterScope batch;
  store::UnattendedImport quiet(complain);
  ServerImportEvents events;
  // A file found already imported is skipped, and the message gives its earlier row count, UTC
  // time and host. Whether --again was given goes to ImportIntoServer.
  events.importedBefore = [](const QString& path, const db::ServerDatabase::ImportedFile& before) {
    complain(QStringLiteral("%1: imported before (%2 rows, %3 UTC, from %4); skipped, --again imports it once more")
                 .arg(path)
                 .arg(before.rows)
                 .arg(before.importedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), before.host));
  };
  events.unread = [](const QString& path, const QString& why) { complain(path + QStringLiteral(": ") + why); };
  try {
    // ConnectForReading throws DbError when the WWW table is missing or lacks a column; that lands
    // in the catch below and exits with 1.
    auto server = ConnectForReading(login);
    const ServerImportReport r =
        ImportIntoServer(*server, s, line.positional(), line.isSet(QStringLiteral("again")), quiet, events);
    // Skipped lines are reported but do not change the exit status.
    if (r.linesSkipped > 0) complain(QStringLiteral("%1 lines were skipped").arg(r.linesSkipped));
    return EndServerRun(r, server->shownName(), QStringLiteral("import"), QStringLiteral("imported"));
  } catch (const db::DbError& e) {
    complain(db::ServerDatabase::shownUrl(login.url) + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

}  // namespace cli
