/*
 * Turns the period dialog's choice into BrowseState. ApplySpecifiedPeriod checks the positions,
 * then stores the start, end and weekday flags and builds the query condition. ApplyWholePeriod
 * clears them and marks the selection applied. The other functions render day entries, the
 * condition text and the caption from that state.
 */
#include "analyzer/browse/period.h"

#include <algorithm>

namespace {
const QString kProduct = QStringLiteral("Tavrin");
}  // namespace

QString DayEntryText(const QDate& day) {
  // QDate counts Monday as 1 and Sunday as 7.
  return day.toString(QStringLiteral("yyyy/MM/dd")) + u'(' + WeekdayName(day.dayOfWeek() % 7 + 1) +
         u')';
}

QString PeriodConditionText(const QDate& start, const QDate& end,
                            const std::array<int, 8>& weekdayFlags) {
  QString t = QStringLiteral("接続日時 between #") + start.toString(QStringLiteral("yyyy/MM/dd")) +
              QStringLiteral(" 00:00:00# and #") + end.toString(QStringLiteral("yyyy/MM/dd")) +
              QStringLiteral(" 23:59:59#");
  // Flag 0 set means all weekdays, so no weekday clause is added.
  if (weekdayFlags[0] == 1) return t;
  QStringList days;
  for (int d = 1; d <= 7; ++d)
    if (weekdayFlags[d] == 1) days << QString::number(d);
  return t + QStringLiteral(" and weekday(接続日時) in (") + days.join(u',') + u')';
}

QString PeriodCaption(const PeriodSelectionInfo& sel, const QDate& dataFirst, const QDate& dataLast) {
  // A startPos of -1, as ResetPeriod sets it, means no period is chosen, and the caption then has
  // no brackets.
  if (sel.startPos == -1) return kProduct + u':';
  const auto dot = [](const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); };
  QString d;
  // A one-day period shows a single date; the full data range shows no date, only the weekday part
  // if there is one.
  if (sel.startPos == sel.endPos)
    d = dot(sel.start);
  else if (sel.start == dataFirst && sel.end == dataLast)
    d = QString();
  else
    d = dot(sel.start) + QStringLiteral("～") + dot(sel.end);
  QString e;
  if (sel.weekdays[0] != 1) {
    QStringList names;
    for (int w = 1; w <= 7; ++w)
      if (sel.weekdays[w] == 1) names << WeekdayName(w);
    e = u'(' + names.join(u',') + u')';
  }
  return kProduct + u'[' + d + e + QStringLiteral("]:");
}

PeriodOutcome ApplySpecifiedPeriod(BrowseState& state, const QDate& dataFirst, int startPos,
                                   int endPos, bool allWeekdays, const std::array<bool, 7>& days) {
  // Positions are day offsets from the first data day: position 3, with the 1st as first day,
  // gives the 4th.
  const QDate d0 = dataFirst.addDays(startPos);
  const QDate d1 = dataFirst.addDays(endPos);
  if (d0 > d1) return PeriodOutcome::StartAfterEnd;
  if (!allWeekdays && std::none_of(days.begin(), days.end(), [](bool b) { return b; }))
    return PeriodOutcome::NoWeekday;
  PeriodSelectionInfo& sel = state.periodSelection;
  sel.startPos = startPos;
  sel.endPos = endPos;
  sel.start = d0;
  sel.end = d1;
  if (allWeekdays) {
    sel.weekdays.fill(1);
  } else {
    sel.weekdays[0] = 0;
    for (int i = 0; i < 7; ++i) sel.weekdays[i + 1] = days[i] ? 1 : 0;
  }
  state.periodCondition = PeriodConditionText(d0, d1, sel.weekdays);
  sel.applied = true;
  return PeriodOutcome::Applied;
}

void ResetPeriod(BrowseState& state) {
  state.periodSelection.startPos = -1;
  state.periodSelection.endPos = -1;
  state.periodCondition.clear();
}

void ApplyWholePeriod(BrowseState& state) {
  ResetPeriod(state);
  state.periodSelection.applied = true;
}
