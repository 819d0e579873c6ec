/*
 * Builds the JSON form of ReportData as one QJsonObject and writes it indented. Each row list
 * carries its key under a caller-given name, together with the count and its share of a whole. The
 * weekday and hour tallies pass through ChartValueText, so averages come out with the digits the
 * chart window shows. Unlike the page, perDay is always written day by day with ISO dates and is
 * never folded into months, and keys are written at full length.
 */
#include "analyzer/reports/report_json.h"

#include "analyzer/reports/report_html.h"
#include "common/weekdays.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A null detailName leaves the detail field out, and a whole of zero gives share 0 instead of
// dividing by zero.
QJsonArray rows(const QVector<ReportRow>& list, const char* keyName, const char* detailName, qint64 whole) {
  QJsonArray out;
  for (const ReportRow& r : list) {
    QJsonObject o{{QString::fromLatin1(keyName), r.key}, {QStringLiteral("requests"), r.count},
                  {QStringLiteral("share"), whole > 0 ? double(r.count) / double(whole) : 0.0}};
    if (detailName) o.insert(QString::fromLatin1(detailName), r.detail);
    out << o;
  }
  return out;
}

// Values as the chart window and its CSV show them: an average (single precision) as its
// decimal, 2.3 rather than 2.299999952316284.
QJsonObject chart(const WeekdayHourTally& t) {
  QJsonArray weekdays, hours;
  // Going through the text and back to a number rounds a single-precision average to its shown
  // decimal before it is stored as a double.
  for (int d = 0; d < 7; ++d)
    weekdays << QJsonObject{{QStringLiteral("weekday"), WeekdayName(d + 1)}, {QStringLiteral("value"), ChartValueText(t.weekday[std::size_t(d)]).toDouble()}};
  for (int h = 0; h < 24; ++h) hours << QJsonObject{{QStringLiteral("hour"), h}, {QStringLiteral("value"), ChartValueText(t.hour[std::size_t(h)]).toDouble()}};
  return {{QStringLiteral("weekdays"), weekdays}, {QStringLiteral("hours"), hours}};
}

}  // namespace

QByteArray ReportJson(const ReportData& r) {
  QJsonArray days;
  for (const auto& [day, count] : r.perDay)
    days << QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)}, {QStringLiteral("requests"), count}};
  // format and version identify the document's shape to readers.
  const QJsonObject doc{
      {QStringLiteral("format"), QStringLiteral("tavrin-report")},
      {QStringLiteral("version"), 1},
      {QStringLiteral("view"), r.viewText},
      {QStringLiteral("target"), r.targetText},
      {QStringLiteral("period"), r.periodText},
      {QStringLiteral("made"), r.made.toOffsetFromUtc(r.made.offsetFromUtc()).toString(Qt::ISODate)},
      {QStringLiteral("summary"),
       QJsonObject{{QStringLiteral("requests"), r.requests},
                   {QStringLiteral("failed"), r.failed},
                   {QStringLiteral("clients"), r.clients},
                   {QStringLiteral("urls"), r.urls},
                   {QStringLiteral("bytesSent"), r.bytesSent},
                   {QStringLiteral("daysWithData"), r.daysWithData}}},
      {QStringLiteral("perDay"), days},
      {QStringLiteral("weekdayHour"),
       QJsonObject{{QStringLiteral("totals"), chart(r.totals)}, {QStringLiteral("averages"), chart(r.averages)}}},
      {QStringLiteral("topUrls"), rows(r.topUrls, "url", nullptr, r.requests)},
      {QStringLiteral("topClients"), rows(r.topClients, "address", nullptr, r.requests)},
      {QStringLiteral("statuses"), rows(r.statuses, "status", nullptr, r.requests)},
      {QStringLiteral("failedUrls"), rows(r.failedUrls, "url", "status", r.failed)},
  };
  return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}
