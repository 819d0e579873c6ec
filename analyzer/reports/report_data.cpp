#include "analyzer/reports/report_data.h"

#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"

#include <limits>
#include <map>
#include <set>

namespace {

constexpr int kSteps = 5;

// Where plus one more condition.
QString whereAnd(const QString& where, const QString& condition) {
  return where.isEmpty() ? QStringLiteral("WHERE ") + condition : where + QStringLiteral(" AND ") + condition;
}

// The first `top` rows of a grouped query whose last column is the count; all rows are
// counted into `groups`.
QVector<ReportRow> topRows(db::Database& database, const QString& query, int keys, qint64* groups, int top) {
  QVector<ReportRow> out;
  auto rs = database.openRecordSet(query, db::RecordSetKind::Snapshot);
  qint64 n = 0;
  for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++n) {
    if (n >= top) continue;
    ReportRow row;
    row.key = rs->text(0);
    if (keys > 1) row.detail = rs->text(1);
    row.count = rs->value(keys).toLongLong();
    out << row;
  }
  if (groups) *groups = n;
  return out;
}

}  // namespace

int StatusCode(const QString& status) {
  int code = 0, digits = 0;
  for (QChar c : status) {
    if (c < u'0' || c > u'9') break;
    code = code * 10 + (c.unicode() - '0');
    ++digits;
  }
  return digits == 3 ? code : 0;
}

ReportData CollectReport(db::Database& database, const ReportRequest& request,
                         const std::function<bool(int, int)>& stopAsked) {
  ReportData r;
  r.viewText = request.viewText;
  r.targetText = request.targetText;
  r.periodText = TallyPeriodLabel(request.allAddressSpan);
  r.made = QDateTime::currentDateTime();
  int step = 0;
  const auto next = [&] {
    if (stopAsked && stopAsked(step++, kSteps))
      throw db::DbError(QStringLiteral("中止しました。"), db::engine_code::Interrupted);
  };
  const QString& where = request.where;

  // 1. Requests and bytes per date and hour: the day table, the weekday and hour charts,
  // the days with data and two summary figures in one pass.
  next();
  {
    auto rs = database.openRecordSet(QStringLiteral("SELECT Left(接続日時, 13) AS 日時, COUNT(*) AS 件数, "
                                                    "SUM(送信ﾊﾞｲﾄ) AS ﾊﾞｲﾄ FROM WWW ") +
                                         where + QStringLiteral(" GROUP BY Left(接続日時, 13);"),
                                     db::RecordSetKind::Snapshot);
    std::set<qint64> dates;
    std::map<QDate, qint64> days;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
      const QString key = rs->value(0).toString();
      const qint64 count = rs->value(1).toLongLong();
      r.bytesSent += rs->value(2).toLongLong();
      if (AddWeekdayHourRow(r.totals, dates, key, count))
        days[QDate::fromString(key.left(10), QStringLiteral("yyyy-MM-dd"))] += count;
    }
    for (const auto& [day, count] : days) r.perDay << qMakePair(day, count);
    r.requests = r.totals.requests;
    r.daysWithData = int(days.size());
    r.averages = r.totals;
    AverageWeekdayHour(r.averages, request.allAddressSpan);
  }
  // 2. Every status with its count; the failed requests are those of 4xx and 5xx.
  next();
  r.statuses = topRows(database,
                       QStringLiteral("SELECT ｻｰﾋﾞｽ状態, COUNT(*) AS ｱｸｾｽ数 FROM WWW ") + where +
                           QStringLiteral(" GROUP BY ｻｰﾋﾞｽ状態 ORDER BY 2 DESC, 1;"),
                       1, nullptr, std::numeric_limits<int>::max());
  for (const ReportRow& s : r.statuses)
    if (StatusCode(s.key) >= 400) r.failed += s.count;
  // 3. Target URLs, as the URL tally counts them.
  next();
  r.topUrls = topRows(database, UrlTallyQuery(where), 1, &r.urls, ReportData::kTop);
  // 4. Client addresses.
  next();
  r.topClients = topRows(database,
                         QStringLiteral("SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(*) AS ｱｸｾｽ数 FROM WWW ") + where +
                             QStringLiteral(" GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY 2 DESC, 1;"),
                         1, &r.clients, ReportData::kTop);
  // 5. The URLs that failed most, each with its status.
  next();
  r.failedUrls = topRows(database,
                         QStringLiteral("SELECT 対象URL, ｻｰﾋﾞｽ状態, COUNT(*) AS ｱｸｾｽ数 FROM WWW ") +
                             whereAnd(where, QStringLiteral("Left(ｻｰﾋﾞｽ状態, 1) IN ('4', '5')")) +
                             QStringLiteral(" GROUP BY 対象URL, ｻｰﾋﾞｽ状態 ORDER BY 3 DESC, 1, 2;"),
                         2, nullptr, ReportData::kTop);
  return r;
}
