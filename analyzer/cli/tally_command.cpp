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

namespace {

int usage(std::FILE* err, const QString& why) {
  cli::printText(err, QStringLiteral("tavrin-cli tally: ") + why + u'\n');
  std::fputs("usage: tavrin-cli tally [--cp932] DB --report url|client-url|url-time|weekday-hour\n"
             "       [--bucket hour|date|weekday|month|quarter|year|day] [--average] ",
             err);
  std::fputs(kViewOptionsUsage, err);
  std::fputs("\n", err);
  return 2;
}

}  // namespace

int RunTallyCommand(const QStringList& args, std::FILE* out, std::FILE* err) {
  static const std::map<QString, TallyReport> reports{
      {"url", TallyReport::Url}, {"client-url", TallyReport::ClientUrl}, {"url-time", TallyReport::UrlTime}};
  static const std::map<QString, int> buckets{{"hour", BucketHour},       {"date", BucketDate},
                                              {"weekday", BucketWeekday}, {"month", BucketMonth},
                                              {"quarter", BucketQuarter}, {"year", BucketYear},
                                              {"day", BucketDay}};
  ViewOptions options;
  QString dbPath;
  CsvOptions csv;
  std::optional<TallyReport> report;
  std::optional<int> bucket;
  bool weekdayHour = false, average = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    QString error;
    if (TakeViewOption(args, i, options, error)) {
      if (!error.isEmpty()) return usage(err, error);
    } else if (a == QLatin1String("--cp932")) {
      csv.encoding = CsvEncoding::Cp932;
    } else if (a == QLatin1String("--report")) {
      if (i + 1 < args.size() && args[i + 1] == QLatin1String("weekday-hour")) {
        weekdayHour = true;
        ++i;
        continue;
      }
      if (i + 1 >= args.size() || !reports.count(args[i + 1]))
        return usage(err, QStringLiteral("--report needs url, client-url, url-time or weekday-hour"));
      report = reports.at(args[++i]);
    } else if (a == QLatin1String("--average")) {
      average = true;
    } else if (a == QLatin1String("--bucket")) {
      if (i + 1 >= args.size() || !buckets.count(args[i + 1]))
        return usage(err, QStringLiteral("--bucket needs hour, date, weekday, month, quarter, year or day"));
      bucket = buckets.at(args[++i]);
    } else if (a.startsWith(QLatin1String("--"))) {
      return usage(err, QStringLiteral("unknown option ") + a);
    } else if (dbPath.isEmpty()) {
      dbPath = a;
    } else {
      return usage(err, QStringLiteral("more than one database given"));
    }
  }
  if (dbPath.isEmpty()) return usage(err, QStringLiteral("no database given"));
  if (!report && !weekdayHour) return usage(err, QStringLiteral("--report is required"));
  if (average && !weekdayHour) return usage(err, QStringLiteral("--average goes with --report weekday-hour"));
  if (bucket && (weekdayHour || *report != TallyReport::UrlTime)) return usage(err, QStringLiteral("--bucket goes with --report url-time"));
  if (!options.kindGiven) options.request.kind = ViewAll;

  try {
    std::unique_ptr<db::Database> database;
    ViewListing listing;
    if (const auto error = OpenViewListing(dbPath, options, database, listing)) {
      cli::printText(err, QStringLiteral("tavrin-cli tally: ") + *error + u'\n');
      return 1;
    }
    const QString where = TallyWhere(listing.viewCondition, listing.targetCondition);
    // The spans of the window: the all-address view in this period.
    const auto allAddressSpan = [&] {
      ViewSpanInfo span;
      ReadViewSpan(span, dbPath, listing.allAddressSpan);
      return span;
    };
    if (weekdayHour) {
      WeekdayHourTally tally = CountWeekdayHour(*database, where);
      if (average) AverageWeekdayHour(tally, allAddressSpan().daysWithData);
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
int runTally(const QStringList& args) { return RunTallyCommand(args); }
}  // namespace cli
