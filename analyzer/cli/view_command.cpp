#include "analyzer/cli/view_command.h"

#include "analyzer/cli/commands.h"
#include "analyzer/cli/view_options.h"
#include "platform/db/engine.h"

#include <QByteArray>

namespace {

int usage(std::FILE* err, const QString& why) {
  cli::printText(err, QStringLiteral("tavrin-cli view: ") + why + u'\n');
  std::fputs("usage: tavrin-cli view [--cp932] DB ", err);
  std::fputs(kViewOptionsUsage, err);
  std::fputs("\n", err);
  return 2;
}

}  // namespace

int RunViewCommand(const QStringList& args, std::FILE* out, std::FILE* err) {
  ViewOptions options;
  QString dbPath;
  CsvOptions csv;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    QString error;
    if (TakeViewOption(args, i, options, error)) {
      if (!error.isEmpty()) return usage(err, error);
    } else if (a == QLatin1String("--cp932")) {
      csv.encoding = CsvEncoding::Cp932;
    } else if (a.startsWith(QLatin1String("--"))) {
      return usage(err, QStringLiteral("unknown option ") + a);
    } else if (dbPath.isEmpty()) {
      dbPath = a;
    } else {
      return usage(err, QStringLiteral("more than one database given"));
    }
  }
  if (dbPath.isEmpty()) return usage(err, QStringLiteral("no database given"));
  if (!options.kindGiven) return usage(err, QStringLiteral("--kind is required"));

  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    if (const auto error = OpenViewListing(dbPath, options, database, listing)) {
      cli::printText(err, QStringLiteral("tavrin-cli view: ") + *error + u'\n');
      return 1;
    }
    auto rs = database->openRecordSet(listing.query, db::RecordSetKind::Dynaset);
    csv.columns = listing.columns;
    if (const QString error = cli::writeCsv(out, *rs, csv); !error.isEmpty()) {
      cli::printText(err, QStringLiteral("tavrin-cli view: the rows were not written completely: ") + error + u'\n');
      return 1;
    }
  } catch (const db::DbError& e) {
    cli::printText(err, QStringLiteral("tavrin-cli view: ") + e.text() + u'\n');
    return 1;
  }
  return 0;
}

namespace cli {
int runView(const QStringList& args) { return RunViewCommand(args); }
}  // namespace cli
