#pragma once
// The span of the all-address view: oldest and newest request, calendar days and days
// with data.

#include "analyzer/browse/browse_state.h"

#include <QDate>
#include <QString>
#include <array>

namespace db {
class Database;
}

// What limits the rows of the span: the period with its weekdays, and any other condition
// on the rows (the normal-access-only switch).
struct SpanFilter {
  QString rowCondition;  // dialect condition without the period; "" for none
  QDate from, to;        // the period; both invalid for the whole log
  std::array<bool, 7> weekdays{true, true, true, true, true, true, true};  // Sunday first
};

// The filter of a period chosen in the period window (none while it is the whole log).
SpanFilter SpanFilterOf(const PeriodSelectionInfo& period, const QString& rowCondition);

// Reads the span of the rows `filter` lets through from the database at `dbPath`. The days
// are found by seeking along the 接続日時 index one day at a time, so the work grows with
// the days, not the rows. An empty result leaves the dates as they were and counts no day
// with data.
void ReadViewSpan(ViewSpanInfo& span, const QString& dbPath, const SpanFilter& filter);
// The same over a database already open.
void ReadViewSpan(ViewSpanInfo& span, db::Database& database, const SpanFilter& filter);
