#pragma once
// The span of the all-address view: oldest and newest request, calendar days and days
// with data.

#include "analyzer/browse/browse_state.h"

#include <QString>

// Reads the span of the rows matching `condition` ("" for all) from the database at
// `dbPath`. An empty result leaves the dates as they were and counts no day with data.
void ReadViewSpan(ViewSpanInfo& span, const QString& dbPath, const QString& condition);

// Days with data of the all-address view: distinct dates of its rows (0 for none).
int GetRealDayCnt(const QString& dbPath, const QString& allViewCondition);
