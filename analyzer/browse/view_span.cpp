#include "analyzer/browse/view_span.h"

#include "platform/db/engine.h"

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

namespace {
QDateTime asDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  const QString t = v.toString().replace(u'T', u' ').left(19);
  QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  return d;
}
}  // namespace

void ReadViewSpan(ViewSpanInfo& span, const QString& dbPath, const QString& condition) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  const QString w = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
  // The first and last rows of the view's "接続日時 DESC" order.
  auto rs = database->openRecordSet(
      QStringLiteral("SELECT Min(接続日時) AS oldest, Max(接続日時) AS newest FROM WWW") + w,
      db::RecordSetKind::Snapshot);
  if (!rs->eof()) {
    const QVariant oldest = rs->value(0), newest = rs->value(1);
    if (!oldest.isNull() && !newest.isNull()) {
      span.oldest = asDateTime(oldest);
      span.newest = asDateTime(newest);
    }
  }
  rs.reset();
  database->close();
  span.calendarDays = span.oldest.isValid() && span.newest.isValid()
                          ? int(span.oldest.date().daysTo(span.newest.date())) + 1
                          : 0;
  span.daysWithData = GetRealDayCnt(dbPath, condition);
}
