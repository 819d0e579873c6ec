#include "analyzer/browse/view_span.h"

#include "platform/db/engine.h"

#include <QDateTime>

namespace {

QString literal(const QDate& day, const char* time) {
  return u'#' + day.toString(QStringLiteral("yyyy/MM/dd")) + u' ' + QLatin1String(time) + u'#';
}

QDateTime asDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  const QString t = v.toString().replace(u'T', u' ').left(19);
  QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  return d;
}

// The first (or last) row time at or after the start of `from` (at or before the end of
// `to`) that the filter's row condition lets through: one seek along the index.
QDateTime seek(db::Database& database, const QString& rowCondition, const QDate& from, const QDate& to, bool last) {
  QString where = QStringLiteral(" WHERE 接続日時 >= ") + literal(from, "00:00:00") + QStringLiteral(" AND 接続日時 <= ") +
                  literal(to, "23:59:59");
  if (!rowCondition.isEmpty()) where += QStringLiteral(" AND (") + rowCondition + u')';
  const QVariant v =
      database.singleValue((last ? QStringLiteral("SELECT Max(接続日時) FROM WWW") : QStringLiteral("SELECT Min(接続日時) FROM WWW")) + where);
  return v.isNull() ? QDateTime() : asDateTime(v);
}

}  // namespace

SpanFilter SpanFilterOf(const PeriodSelectionInfo& period, const QString& rowCondition) {
  SpanFilter f;
  f.rowCondition = rowCondition;
  if (period.startPos == -1) return f;
  f.from = period.start;
  f.to = period.end;
  if (period.weekdays[0] != 1)
    for (int d = 0; d < 7; ++d) f.weekdays[std::size_t(d)] = period.weekdays[std::size_t(d + 1)] == 1;
  return f;
}

void ReadViewSpan(ViewSpanInfo& span, const QString& dbPath, const SpanFilter& filter) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  QDate from = filter.from, to = filter.to;
  if (!from.isValid() || !to.isValid()) {
    // The whole log: its first and last days, straight from the ends of the index.
    const QDateTime first = asDateTime(database->singleValue(QStringLiteral("SELECT Min(接続日時) FROM WWW")));
    const QDateTime last = asDateTime(database->singleValue(QStringLiteral("SELECT Max(接続日時) FROM WWW")));
    if (!from.isValid()) from = first.date();
    if (!to.isValid()) to = last.date();
  }
  int days = 0;
  QDateTime oldest;
  QDate lastDay;
  for (QDate day = from; day.isValid() && to.isValid() && day <= to;) {
    const QDateTime found = seek(*database, filter.rowCondition, day, to, false);
    if (!found.isValid()) break;
    const QDate d = found.date();
    if (filter.weekdays[std::size_t(d.dayOfWeek() % 7)]) {
      ++days;
      if (!oldest.isValid()) oldest = found;
      lastDay = d;
    }
    // On to the next day of a chosen weekday.
    day = d.addDays(1);
    for (int i = 0; i < 7 && !filter.weekdays[std::size_t(day.dayOfWeek() % 7)]; ++i) day = day.addDays(1);
  }
  if (days > 0) {
    span.oldest = oldest;
    span.newest = seek(*database, filter.rowCondition, lastDay, lastDay, true);
  }
  database->close();
  span.calendarDays = span.oldest.isValid() && span.newest.isValid()
                          ? int(span.oldest.date().daysTo(span.newest.date())) + 1
                          : 0;
  span.daysWithData = days;
}

int GetRealDayCnt(const QString& dbPath, const QString& allViewCondition) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  const QString w = allViewCondition.isEmpty() ? QString() : QStringLiteral("WHERE ") + allViewCondition;
  auto rs = database->openRecordSet(QStringLiteral("select DISTINCT DateValue(接続日時) from WWW ") + w +
                                        QStringLiteral(" group by DateValue(接続日時)"),
                                    db::RecordSetKind::Snapshot);
  const int n = int(rs->recordCount());
  rs.reset();
  database->close();
  return n;
}
