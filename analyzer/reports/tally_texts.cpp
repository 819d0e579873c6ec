#include "analyzer/reports/tally_texts.h"

#include "analyzer/browse/period.h"
#include "common/text_utils.h"

QString TallyViewName(int kind, const QString& specifiedAddress) {
  switch (kind) {
    case ViewAll: return QStringLiteral("全ｱﾄﾞﾚｽ");
    case ViewPrivate: return QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ");
    case ViewGlobal: return QStringLiteral("ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ");
    case ViewSpecified: return QStringLiteral("指定(") + specifiedAddress + QStringLiteral(")ｱﾄﾞﾚｽ");
    case ViewErrors: return QStringLiteral("ｱｸｾｽｴﾗｰ");
  }
  return QString();
}

QString TallyViewText(int kind, const QString& specifiedAddress) {
  switch (kind) {
    case ViewAll: return QStringLiteral("全ｱﾄﾞﾚｽ対象");
    case ViewPrivate: return QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象");
    case ViewGlobal: return QStringLiteral("ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ対象");
    case ViewSpecified: return QStringLiteral("指定(") + specifiedAddress + QStringLiteral(")対象");
    case ViewErrors: return QStringLiteral("ｱｸｾｽｴﾗｰ対象");
  }
  return QString();
}

QString UrlTallyCountText(qint64 urls) {
  return QStringLiteral("　[集計対象URL = ") + FormatCount(urls) + QStringLiteral("個]");
}

QString CrossTallyCountText(qint64 rows) { return QStringLiteral("　[ ") + FormatCount(rows) + QStringLiteral("件]"); }

QString TallyPeriodLabel(const ViewSpanInfo& span) {
  return DayEntryText(span.oldest.date()) + QStringLiteral("～") + DayEntryText(span.newest.date()) +
         QStringLiteral(" ： ") + QString::number(span.daysWithData) + QStringLiteral("日間");
}
