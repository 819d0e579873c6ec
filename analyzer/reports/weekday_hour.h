#pragma once
// The weekday and hour tally: requests of a view by day of the week and by hour of the
// day, as totals or as averages per day, and the texts, bar heights and CSV lines that
// the window and tavrin-cli show of it.

#include "analyzer/browse/browse_state.h"
#include "platform/db/engine.h"

#include <QString>
#include <QStringList>
#include <array>
#include <set>

struct WeekdayHourTally {
  std::array<double, 7> weekday{};  // Sunday first: requests, or their average per day
  std::array<int, 7> days{};        // dates on that weekday with matching requests
  std::array<double, 24> hour{};    // hour 0 first: requests, or their average per day
  qint64 requests = 0;              // rows counted
  bool average = false;
  double averageSum = 0;            // average mode: the sum of the hour averages
};

// One grouped query gives everything: requests per date and hour; the weekday of a date,
// the totals and the days per weekday follow in the program.
QString WeekdayHourQuery(const QString& where);

// Adds one row of the query ("YYYY-MM-DD HH" and its count); `dates` are the dates seen so
// far. False (and nothing added) for a key in any other form.
bool AddWeekdayHourRow(WeekdayHourTally& tally, std::set<qint64>& dates, const QString& key, qint64 count);
// Runs the query on `database` and sums its rows; throws db::DbError when it cannot.
WeekdayHourTally CountWeekdayHour(db::Database& database, const QString& where);

// Average mode: each weekday over its own days (0 without days), each hour over
// `spanDays`, the days with data of the all-address view (0 when there are none),
// rounded half up to one decimal.
void AverageWeekdayHour(WeekdayHourTally& tally, int spanDays);
// The same with the all-address view's span: its days with data, never its calendar days,
// so a log with days missing is not averaged down by the empty ones.
void AverageWeekdayHour(WeekdayHourTally& tally, const ViewSpanInfo& allAddressSpan);

// A value as the labels show it: the shortest decimal text, no thousands separators.
QString ChartValueText(double value);

// Tops of the bars in twips inside their boxes: the largest value reaches 300; a chart
// whose largest value is 0 has no bars (top at the base line).
constexpr int kWeekdayBase = 1700, kHourBase = 2200, kFullBarTop = 300;
double WeekdayBarTop(double value, double largest);
double HourBarTop(double value, double largest);

// "件数 = 12,345 ： " or "該当なし ： ", then the period label.
QString WeekdayHourSummary(const WeekdayHourTally& tally, const ViewSpanInfo& span);
// "(１日平均 57 件）" in average mode, "" in total mode.
QString AverageText(const WeekdayHourTally& tally);

// The lines of the CSV file, without line ends: 34 with headings, 32 without.
QStringList WeekdayHourCsvLines(const WeekdayHourTally& tally, bool heading);
// The same lines as file bytes, each ended by CR LF, in code page 932 or UTF-8.
QByteArray WeekdayHourCsvBytes(const WeekdayHourTally& tally, bool heading, bool cp932);
// Writes them in code page 932 with CR LF to `path`, replacing a file that is there.
// Returns why it could not ("" when written).
QString WriteWeekdayHourCsv(const QString& path, const WeekdayHourTally& tally, bool heading);

// The colour of hour h's bar: black at midnight to light blue around noon.
struct Rgb {
  int red, green, blue;
};
Rgb HourBarColour(int hour);
