#pragma once
// What the shared report of a view holds: its heading, the summary figures, requests per
// day, the weekday and hour tally, and the top URLs, client addresses, statuses and
// failed URLs. Collected by five grouped queries, each reading the view's rows once, and
// written as HTML (report_html.h) or JSON (report_json.h).

#include "analyzer/reports/weekday_hour.h"
#include "platform/db/engine.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

struct ReportRow {
  QString key;     // a URL, an address, a status
  QString detail;  // failed URLs: their status
  qint64 count = 0;
};

struct ReportData {
  QString viewText;    // "全ｱﾄﾞﾚｽ対象" ... with "(正常ｱｸｾｽ分)"
  QString targetText;  // the target URL choice, "" for every URL
  QString periodText;  // "2026/12/01(火)～2026/12/03(木) ： 3日間"
  QDateTime made;      // local time

  qint64 requests = 0;
  qint64 failed = 0;  // status 4xx and 5xx
  qint64 clients = 0;
  qint64 urls = 0;
  qint64 bytesSent = 0;
  int daysWithData = 0;

  QVector<QPair<QDate, qint64>> perDay;  // days with requests, in order
  WeekdayHourTally totals;
  WeekdayHourTally averages;  // per day, as the chart window's average mode

  static constexpr int kTop = 50;
  QVector<ReportRow> topUrls, topClients, statuses, failedUrls;
};

// The view's condition (TallyWhere of its view and target conditions) and what names it.
struct ReportRequest {
  QString where;
  QString viewText;
  QString targetText;
  ViewSpanInfo allAddressSpan;  // for the averages and the period, as the chart window
};

// Runs the report's queries. `stopAsked` is asked between them; true ends the collection
// with a db::DbError of code engine_code::Interrupted. Throws db::DbError.
ReportData CollectReport(db::Database& database, const ReportRequest& request,
                         const std::function<bool(int step, int steps)>& stopAsked = {});

// The numeric code at the start of a stored status ("404(…)" -> 404), 0 when none.
int StatusCode(const QString& status);
