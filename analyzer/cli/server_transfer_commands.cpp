// The commands that move rows between a server and database files: export, and merge
// with --server.

#include "analyzer/cli/batch_prompter.h"
#include "analyzer/cli/command_line.h"
#include "analyzer/cli/commands.h"
#include "analyzer/cli/server_options.h"
#include "analyzer/cli/view_options.h"
#include "analyzer/store/server_transfer.h"

namespace cli {

int runExport(const Invocation& line) {
  const auto usage = [&](const QString& why) { return usageError(line.verb(), why); };
  ViewOptions options;
  if (const auto error = ApplyViewOptions(line, options)) return usage(*error);
  if (!ServerGiven(line)) return usage(QStringLiteral("--server is needed: the rows come from a server"));
  if (!line.positional().isEmpty()) return usage(QStringLiteral("takes no database file: the rows come from --server"));
  const QString out = line.value(QStringLiteral("output"));
  if (out.isEmpty()) return usage(QStringLiteral("the output file (-o) is missing"));

  BatchPrompterScope batch;
  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    if (const auto error = OpenViewListing(line, options, database, listing)) {
      complain(*error);
      return ExitFailed;
    }
    // With --server the listing was built on the server.
    auto& server = static_cast<db::ServerDatabase&>(*database);
    // The rows the view shows: its condition and its target URLs, as the view's query joins them.
    QString condition = listing.viewCondition;
    if (!listing.targetCondition.isEmpty())
      condition = condition.isEmpty() ? listing.targetCondition
                                      : condition + QStringLiteral(" AND ") + listing.targetCondition;
    ImportObserver quiet;
    const ServerExportReport r = ExportFromServer(server, condition, out, line.isSet(QStringLiteral("replace")), quiet);
    if (!r.failure.isEmpty()) {
      complain(QStringLiteral("export failed: ") + r.failure +
               (r.existed ? QStringLiteral("; --replace replaces it") : QString()));
      return ExitFailed;
    }
    const auto shown = [](const QDateTime& t) {
      return t.isValid() ? db::displayText(t, db::FieldType::DateTime) : QStringLiteral("-");
    };
    printText(stdout, QStringLiteral("exported %1 rows, %2 to %3, from %4 -> %5\n")
                          .arg(r.rows)
                          .arg(shown(r.first), shown(r.last), server.shownName(), out));
  } catch (const db::DbError& e) {
    complain(line.value(QStringLiteral("server")) + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

int runServerMerge(const Invocation& line) {
  const auto usage = [&](const QString& why) { return usageError(line.verb(), why); };
  if (!ServerGiven(line)) {
    if (line.isSet(QStringLiteral("again"))) return usage(QStringLiteral("--again goes with --server"));
    return runMerge(line);
  }
  if (line.isSet(QStringLiteral("output"))) return usage(QStringLiteral("-o and --server cannot both be given"));
  if (line.positional().isEmpty()) return usage(QStringLiteral("no database file given"));
  db::ServerLogin login;
  if (const auto error = ReadServerLogin(line, login)) return usage(*error);

  BatchPrompterScope batch;
  ImportObserver quiet;
  ServerImportEvents events;
  events.importedBefore = [](const QString& path, const db::ServerDatabase::ImportedFile& before) {
    complain(QStringLiteral("%1: merged before (%2 rows, %3 UTC, from %4); skipped, --again merges it once more")
                 .arg(path)
                 .arg(before.rows)
                 .arg(before.importedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), before.host));
  };
  events.unread = [](const QString& path, const QString& why) {
    complain(QStringLiteral("skipped: ") + path + QStringLiteral(": ") + why);
  };
  try {
    auto server = ConnectForReading(login);
    const ServerImportReport r =
        UploadDatabases(*server, line.positional(), line.isSet(QStringLiteral("again")), quiet, events);
    return EndServerRun(r, server->shownName(), QStringLiteral("merge"), QStringLiteral("merged"));
  } catch (const db::DbError& e) {
    complain(db::ServerDatabase::shownUrl(login.url) + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

}  // namespace cli
