// tavrin-cli report: a view's tallies and charts as one HTML page or one JSON document.

#include "analyzer/browse/view_span.h"
#include "analyzer/cli/commands.h"
#include "analyzer/cli/view_options.h"
#include "analyzer/reports/report_data.h"
#include "analyzer/reports/report_file.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"

#include <QFileInfo>

namespace cli {

// The checks run in order (view options, store choice, output path), so a usage error exits with 2
// before any database is opened; an output path that is an existing folder fails with 1 instead.
int runReport(const Invocation& line) {
  const auto usage = [&](const QString& why) { return usageError(line.verb(), why); };
  ViewOptions options;
  if (const auto error = ApplyViewOptions(line, options)) return usage(*error);
  if (const auto error = CheckStoreChoice(line)) return usage(*error);
  const QString out = line.value(QStringLiteral("output"));
  if (out.isEmpty()) return usage(QStringLiteral("the output file (-o) is missing"));
  if (QFileInfo(out).isDir()) {
    complain(out + QStringLiteral(": is a folder"));
    return ExitFailed;
  }
  const bool json = line.value(QStringLiteral("format")) == QLatin1String("json");
  // Without --kind the report covers every kind of view rather than the kind a plain view listing
  // would use.
  if (!options.kindGiven) options.request.kind = ViewAll;

  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    // OpenViewListing fills both `database` and `listing`, and its error counts as a failure (exit
    // 1), not a usage error.
    if (const auto error = OpenViewListing(line, options, database, listing)) {
      complain(QStringLiteral("report: ") + *error);
      return ExitFailed;
    }
    ReportRequest request;
    request.where = TallyWhere(listing.viewCondition, listing.targetCondition);
    const ViewListingRequest& v = options.request;
    // Only the first pattern names the view in the report's text; no pattern, or an empty list,
    // gives an empty name.
    const QString specified = v.patterns && !v.patterns->isEmpty() ? v.patterns->first() : QString();
    request.viewText = TallyViewText(v.kind, specified, v.okOnly);
    request.targetText = ReportTargetText(v.target, v.url);
    ReadViewSpan(request.allAddressSpan, *database, listing.allAddressSpan);
    const ReportData report = CollectReport(*database, request);
    // Moved into place only when complete: a failed run keeps an older file as it was.
    if (const QString error = SaveReport(out, report, json); !error.isEmpty()) {
      complain(error);
      return ExitFailed;
    }
  } catch (const db::DbError& e) {
    complain(QStringLiteral("report: ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

}  // namespace cli
