#include "analyzer/browse/view_span.h"

#include "platform/db/engine.h"

#include <QDateTime>

namespace {

// A logged time as the engine gives it: a value, or its text.
QDateTime asDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  return db::wallClockOf(v.toString());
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
  ReadViewSpan(span, *database, filter);
  database->close();
}

void ReadViewSpan(ViewSpanInfo& span, db::Database& database, const SpanFilter& filter) {
  QDate from = filter.from, to = filter.to;
  if (!from.isValid() || !to.isValid()) {
    // The whole log: its first and last days, straight from the ends of the index.
    const QDateTime first = asDateTime(database.singleValue(QStringLiteral("SELECT Min(接続日時) FROM WWW")));
    const QDateTime last = asDateTime(database.singleValue(QStringLiteral("SELECT Max(接続日時) FROM WWW")));
    if (!from.isValid()) from = first.date();
    if (!to.isValid()) to = last.date();
  }
  const db::Database::DayWalk walk =
      database.walkDays(QStringLiteral("WWW"), QStringLiteral("接続日時"), from, to, filter.rowCondition, filter.weekdays);
  if (walk.days > 0) {
    span.oldest = walk.first;
    span.newest = walk.last;
  }
  span.calendarDays = span.oldest.isValid() && span.newest.isValid()
                          ? int(span.oldest.date().daysTo(span.newest.date())) + 1
                          : 0;
  span.daysWithData = walk.days;
}
