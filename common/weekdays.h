#pragma once
// The one table of weekday names, numbered as the query dialect's Weekday counts them.

#include <QString>

// 1 Sunday "日" .. 7 Saturday "土"; "" for any other number.
QString WeekdayName(int weekday);
