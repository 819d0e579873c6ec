#include "common/weekdays.h"

QString WeekdayName(int weekday) {
  static const char* const names[7] = {"日", "月", "火", "水", "木", "金", "土"};
  return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(names[weekday - 1]) : QString();
}
