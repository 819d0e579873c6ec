#include "analyzer/reports/tally_query.h"

#include "analyzer/browse/period.h"

namespace {

const QString kCrossHead = QStringLiteral("TRANSFORM COUNT(接続日時) AS 値 ");

}  // namespace

QString TallyWhere(const QString& w, const QString& c) {
  if (w.isEmpty() && c.isEmpty()) return QString();
  if (w.isEmpty()) return QStringLiteral("WHERE ") + c;
  if (c.isEmpty()) return QStringLiteral("WHERE ") + w;
  return QStringLiteral("WHERE ") + w + QStringLiteral(" AND ") + c;
}

QString UrlTallyQuery(const QString& where) {
  return QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW ") + where +
         QStringLiteral(" GROUP BY 対象URL order by 2 desc,1;");
}

QString ClientUrlTallyQuery(const QString& where) {
  return kCrossHead + QStringLiteral("SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW ") + where +
         QStringLiteral(" GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;");
}

QStringList TimeBucketNames() {
  return {QStringLiteral("時間別集計"), QStringLiteral("日別集計"),     QStringLiteral("曜日別集計"),
          QStringLiteral("月別集計"),   QStringLiteral("四半期別集計"), QStringLiteral("年別集計"),
          QStringLiteral("同一日集計")};
}

QString UrlTimeTallyQuery(const QString& where, int bucket) {
  static const char* const intervals[BucketCount] = {"h", nullptr, "w", "m", "q", "yyyy", "d"};
  const QString head = kCrossHead + QStringLiteral("SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW ") + where +
                       QStringLiteral(" GROUP BY 対象URL ORDER BY 対象URL PIVOT ");
  if (bucket <= BucketHour || bucket >= BucketCount) bucket = BucketHour;
  if (bucket == BucketDate) return head + QStringLiteral("Format(接続日時,'Short Date')");
  return head + QStringLiteral("DatePart('") + QString::fromLatin1(intervals[bucket]) + QStringLiteral("', 接続日時)");
}

int InitialTimeBucket(int calendarDays) {
  const int n = calendarDays;
  if (n <= 1) return BucketHour;
  if (n == 7 || n == 14 || n == 21 || n == 28) return BucketWeekday;
  if (n <= 60) return BucketDate;
  if (n <= 365) return BucketMonth;
  return BucketYear;
}

QString WeekdayBucketCaption(const QString& caption) {
  bool ok = false;
  const int day = caption.toInt(&ok);
  if (!ok || caption.size() != 1 || day < 1 || day > 7) return caption;
  return WeekdayName(day);
}
