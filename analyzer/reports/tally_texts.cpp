#include "analyzer/reports/tally_texts.h"

#include "analyzer/browse/list_texts.h"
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

namespace {

QString viewTarget(int kind, const QString& specifiedAddress) {
  switch (kind) {
    case ViewAll: return QStringLiteral("全ｱﾄﾞﾚｽ対象");
    case ViewPrivate: return QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象");
    case ViewGlobal: return QStringLiteral("ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ対象");
    case ViewSpecified: return QStringLiteral("指定(") + specifiedAddress + QStringLiteral(")対象");
    case ViewErrors: return QStringLiteral("ｱｸｾｽｴﾗｰ対象");
  }
  return QString();
}

}  // namespace

QString TallyViewText(int kind, const QString& specifiedAddress, bool okOnly) {
  const QString target = viewTarget(kind, specifiedAddress);
  return target.isEmpty() ? target : target + NarrowingMark(kind, okOnly);
}

QString UrlTallyCountText(qint64 urls) {
  return QStringLiteral("　[集計対象URL = ") + FormatCount(urls) + QStringLiteral("個]");
}

QString CrossTallyCountText(qint64 rows) { return QStringLiteral("　[ ") + FormatCount(rows) + QStringLiteral("件]"); }

QString TallyPeriodLabel(const ViewSpanInfo& span) {
  return DayEntryText(span.oldest.date()) + QStringLiteral("～") + DayEntryText(span.newest.date()) +
         QStringLiteral(" ： ") + QString::number(span.daysWithData) + QStringLiteral("日間");
}

QString ElideUrl(const QString& url, int width, const std::function<int(const QString&)>& measure) {
  if (measure(url) <= width) return url;
  const QString dots = QStringLiteral("…");
  // The last part from its slash on; a URL of one part has none to keep.
  const qsizetype slash = url.lastIndexOf(u'/');
  const QString tail = slash > 0 ? url.mid(slash) : QString();
  if (!tail.isEmpty() && measure(dots + tail) <= width) {
    qsizetype keep = 0;
    while (keep + 1 < slash && measure(url.left(keep + 1) + dots + tail) <= width) ++keep;
    return url.left(keep) + dots + tail;
  }
  // Even the last part is too long: as much of both ends as fits, the start first.
  QString best = dots;
  for (qsizetype kept = 1; kept < url.size(); ++kept) {
    const QString text = url.left(kept - kept / 2) + dots + url.right(kept / 2);
    if (measure(text) > width) break;
    best = text;
  }
  return best;
}
