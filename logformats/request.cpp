/*
 * Converts between calendar dates and a count of days since 1970-01-01 so a request time can be
 * moved across day, month and year ends. shiftMinutes turns the date and time into minutes, adds
 * the shift, splits back into days and minutes with floor division, and turns the days back into a
 * date with civilFromDays, the inverse of daysFromCivil.
 */
#include "logformats/request.h"

namespace logformats {

// January and February count as the end of the previous year, so a leap day comes last; 1970-01-01
// traces to y 1969, era 4, yoe 369, doy 306, and a result of 0.
long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + long(doe) - 719468;
}

namespace {

// Back from days since 1970-01-01 to the date.
void civilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(long(yoe) + era * 400 + (m <= 2));
}

}  // namespace

void shiftMinutes(Request& r, int minutes) {
  if (minutes == 0) return;
  long total = daysFromCivil(r.year, r.month, r.day) * 1440L + r.hour * 60L + r.minute + minutes;
  // Floor division, so that negative totals go to the day before: total -1 gives days -1 and inDay
  // 1439, 23:59. Seconds are left as they are.
  long days = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
  const long inDay = total - days * 1440;
  civilFromDays(days, r.year, r.month, r.day);
  r.hour = int(inDay / 60);
  r.minute = int(inDay % 60);
}

}  // namespace logformats
