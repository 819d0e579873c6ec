#include "analyzer/cli/tally_command.h"

#include "analyzer/browse/list_texts.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/cli/commands.h"
#include "analyzer/cli/view_options.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_run.h"
#include "analyzer/reports/weekday_hour.h"

#include <QByteArray>
#include <map>

int RunTallyCommand(const cli::Invocation& line, std::FILE* out, std::FILE* err) {
  static const std::map<QString, TallyReport> reports{
      {"url", TallyReport::Url}, {"client-url", TallyReport::ClientUrl}, {"url-time", TallyReport::UrlTime}};
  static const std::map<QString, int> buckets{{"hour", BucketHour},       {"date", BucketDate},
                                              {"weekday", BucketWeekday}, {"month", BucketMonth},
                                              {"quarter", BucketQuarter}, {"year", BucketYear},
                                              {"day", BucketDay}};
  const auto usage = [&](const QString& why) { return cli::usageError(line.verb(), why, err); };
  ViewOptions options;
  CsvOptions csv;
  if (line.isSet(QStringLiteral("cp932"))) csv.encoding = CsvEncoding::Cp932;
  if (const auto error = ApplyViewOptions(line, options)) return usage(*error);
  const QString reportName = line.value(QStringLiteral("report"));
  const bool weekdayHour = reportName == QLatin1String("weekday-hour");
  std::optional<TallyReport> report;
  if (reports.count(reportName)) report = reports.at(reportName);
  std::optional<int> bucket;
  if (line.isSet(QStringLiteral("bucket"))) bucket = buckets.at(line.value(QStringLiteral("bucket")));
  const bool average = line.isSet(QStringLiteral("average"));
  if (const auto error = CheckStoreChoice(line)) return usage(*error);
  if (!report && !weekdayHour) return usage(QStringLiteral("--report is required"));
  if (average && !weekdayHour) return usage(QStringLiteral("--average goes with --report weekday-hour"));
  if (bucket && (weekdayHour || *report != TallyReport::UrlTime))
    return usage(QStringLiteral("--bucket goes with --report url-time"));
  if (!options.kindGiven) options.request.kind = ViewAll;

  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    if (const auto error = OpenViewListing(line, options, database, listing)) {
      cli::printText(err, QStringLiteral("tavrin-cli tally: ") + *error + u'\n');
      return 1;
    }
    const QString where = TallyWhere(listing.viewCondition, listing.targetCondition);
    // The spans of the window: the all-address view in this period.
    const auto allAddressSpan = [&] {
      ViewSpanInfo span;
      ReadViewSpan(span, *database, listing.allAddressSpan);
      return span;
    };
    if (weekdayHour) {
      WeekdayHourTally tally = CountWeekdayHour(*database, where);
      if (average) AverageWeekdayHour(tally, allAddressSpan());
      const QByteArray bytes = WeekdayHourCsvBytes(tally, true, csv.encoding == CsvEncoding::Cp932);
      if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) != std::size_t(bytes.size()) ||
          std::fflush(out) != 0) {
        cli::printText(err, QStringLiteral("tavrin-cli tally: the lines were not written completely\n"));
        return 1;
      }
      return 0;
    }
    TallySpec spec;
    spec.report = *report;
    spec.where = where;
    if (spec.report == TallyReport::UrlTime) {
      if (bucket) {
        spec.bucket = *bucket;
      } else {
        // As the window: from the calendar days of the all-address view in this period.
        spec.bucket = InitialTimeBucket(allAddressSpan().calendarDays);
      }
    }
    auto rs = OpenTally(*database, spec);
    csv.headings = TallyCaptions(*rs, spec);
    if (const QString error = cli::writeCsv(out, *rs, csv); !error.isEmpty()) {
      cli::printText(err, QStringLiteral("tavrin-cli tally: the rows were not written completely: ") + error + u'\n');
      return 1;
    }
  } catch (const db::DbError& e) {
    cli::printText(err, QStringLiteral("tavrin-cli tally: ") + e.text() + u'\n');
    return 1;
  }
  return 0;
}

namespace cli {
int runTally(const Invocation& line) { return RunTallyCommand(line); }
}  // namespace cli
