#include "analyzer/cli/view_command.h"

#include "analyzer/cli/commands.h"
#include "analyzer/cli/view_options.h"
#include "platform/db/engine.h"

#include <QByteArray>

int RunViewCommand(const cli::Invocation& line, std::FILE* out, std::FILE* err) {
  ViewOptions options;
  CsvOptions csv;
  if (line.isSet(QStringLiteral("cp932"))) csv.encoding = CsvEncoding::Cp932;
  if (const auto error = ApplyViewOptions(line, options)) return cli::usageError(line.verb(), *error, err);
  if (const auto error = CheckStoreChoice(line)) return cli::usageError(line.verb(), *error, err);
  if (!options.kindGiven) return cli::usageError(line.verb(), QStringLiteral("--kind is required"), err);

  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    if (const auto error = OpenViewListing(line, options, database, listing)) {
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
int runView(const Invocation& line) { return RunViewCommand(line); }
}  // namespace cli
