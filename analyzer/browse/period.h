#pragma once
// The period of the views: the day list entries, the period condition, the main
// caption that names it, and applying or resetting it.

#include "analyzer/browse/browse_state.h"
#include "common/weekdays.h"

#include <QDate>
#include <QString>
#include <array>

QString DayEntryText(const QDate& day);  // "2003/01/05(日)"
QString PeriodConditionText(const QDate& start, const QDate& end,
                            const std::array<int, 8>& weekdayFlags);
// "Tavrin:" for the whole period, else "Tavrin[...]:" with the days and weekdays.
QString PeriodCaption(const PeriodSelectionInfo& sel, const QDate& dataFirst, const QDate& dataLast);

enum class PeriodOutcome { Applied, StartAfterEnd, NoWeekday };
// "実行（指定期間）": positions in the day lists that start at `dataFirst`; `days` are the
// seven boxes Sunday..Saturday. Sets the selection and the period condition when applied.
PeriodOutcome ApplySpecifiedPeriod(BrowseState& state, const QDate& dataFirst, int startPos,
                                   int endPos, bool allWeekdays, const std::array<bool, 7>& days);
// Back to the whole period: no selection, no condition.
void ResetPeriod(BrowseState& state);
// "実行（全期間）": the whole period, as applied by the period window.
void ApplyWholePeriod(BrowseState& state);
