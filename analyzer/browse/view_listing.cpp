#include "analyzer/browse/view_listing.h"

#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/period.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"

namespace {

QDate dayOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  if (v.typeId() == QMetaType::QDate) return v.toDate();
  const QString t = v.toString().left(10).replace(u'/', u'-');
  return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

std::optional<QString> BuildViewListing(const ViewListingRequest& r, const Preferences& prefs,
                                        db::Database& database, ViewListing& out) {
  std::array<QString, 7> patterns;
  if (r.patterns && r.kind != ViewSpecified) {
    if (r.patterns->size() > 7) return QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽは7つまで指定できます。");
    for (int i = 0; i < r.patterns->size(); ++i) patterns[i] = r.patterns->at(i).trimmed();
  } else {
    patterns = prefs.privatePatterns;
  }

  QString condition;
  switch (r.kind) {
    case ViewAll:
      condition = AllAddressCondition(r.okOnly);
      break;
    case ViewPrivate: {
      const auto c = PrivateAddressCondition(patterns, r.okOnly);
      if (!c) return QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽが未指定です。");
      condition = *c;
      break;
    }
    case ViewGlobal:
      condition = GlobalAddressCondition(patterns, r.okOnly);
      break;
    case ViewSpecified: {
      const QString t =
          (r.patterns && !r.patterns->isEmpty() ? r.patterns->first() : prefs.specifiedAddress).trimmed();
      if (t.isEmpty()) return QStringLiteral("指定ｱﾄﾞﾚｽが空です。");
      condition = SpecifiedAddressCondition(t, r.okOnly);
      break;
    }
    case ViewErrors:
      condition = AccessErrorCondition();
      break;
    default:
      return QStringLiteral("表示の種類が不正です。");
  }

  QString period;
  SpanFilter span;
  span.rowCondition = AllAddressCondition(r.okOnly);
  if (r.from || r.to || !r.weekdays.isEmpty()) {
    QDate from = r.from.value_or(QDate()), to = r.to.value_or(QDate());
    if (!from.isValid() || !to.isValid()) {
      auto rs = database.openRecordSet(QStringLiteral("SELECT Min(接続日時), Max(接続日時) FROM WWW"));
      if (!rs->eof()) {
        if (!from.isValid()) from = dayOf(rs->value(0));
        if (!to.isValid()) to = dayOf(rs->value(1));
      }
    }
    if (!from.isValid() || !to.isValid()) return QStringLiteral("ログにﾃﾞｰﾀがありません。");
    if (from > to) return QStringLiteral("終了日付は開始日付より前には設定できません。");
    std::array<int, 8> flags{};
    if (r.weekdays.isEmpty()) {
      flags.fill(1);
    } else {
      for (int d : r.weekdays) {
        if (d < 1 || d > 7) return QStringLiteral("曜日は1(日)から7(土)で指定してください。");
        flags[d] = 1;
      }
    }
    period = PeriodConditionText(from, to, flags);
    span.from = from;
    span.to = to;
    if (flags[0] != 1)
      for (int d = 0; d < 7; ++d) span.weekdays[std::size_t(d)] = flags[std::size_t(d + 1)] == 1;
  }

  const QString cond = JoinPeriod(condition, period);
  out.viewCondition = cond;
  out.periodCondition = period;
  out.allAddressSpan = span;
  out.targetCondition.clear();
  if (r.target == TargetAll) {
    out.query = ViewQueryText(cond);
  } else {
    const TargetUrlCondition target = BuildTargetUrlCondition(
        r.target, r.target == TargetSpecified ? r.url : QString(), prefs.defaultDocs, prefs.homePageExts);
    out.targetCondition = target.condition;
    out.query = ResearchQueryText(MakeViewQuery(cond), target.condition);
  }

  const auto flags = BuildFieldFlags(prefs.ryakuField);
  out.columns.clear();
  for (int i = 0; i < kLogColumnCount; ++i)
    if (ColumnShown(true, flags, r.kind, i)) out.columns << i;
  return std::nullopt;
}
