#include "analyzer/reports/weekday_hour.h"

#include "analyzer/reports/tally_texts.h"
#include "common/cp932.h"
#include "common/text_utils.h"
#include "common/weekdays.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <set>

namespace {

double barTop(double value, double largest, int base) {
  if (largest <= 0) return base;
  return base - value / largest * (base - kFullBarTop);
}

}  // namespace

// Grouping by the first 13 characters of the stored text ("YYYY-MM-DD HH") takes the
// date and the hour in one cheap key; parsing every value into a date costs twice as much.
QString WeekdayHourQuery(const QString& where) {
  return QStringLiteral("SELECT Left(接続日時, 13) AS 日時, COUNT(*) AS 件数 FROM WWW ") + where +
         QStringLiteral(" GROUP BY Left(接続日時, 13);");
}

bool AddWeekdayHourRow(WeekdayHourTally& t, std::set<qint64>& dates, const QString& key, qint64 count) {
  const QDate date = QDate::fromString(key.left(10), QStringLiteral("yyyy-MM-dd"));
  bool hourRead = false;
  const int hour = key.mid(11, 2).toInt(&hourRead);
  // The import stores every time in that form; anything else is not counted.
  if (key.size() != 13 || key[10] != u' ' || !date.isValid() || !hourRead || hour < 0 || hour > 23) return false;
  const int weekday = date.dayOfWeek() % 7;  // Sunday first
  t.weekday[std::size_t(weekday)] += double(count);
  t.hour[std::size_t(hour)] += double(count);
  t.requests += count;
  if (dates.insert(date.toJulianDay()).second) ++t.days[std::size_t(weekday)];
  return true;
}

WeekdayHourTally CountWeekdayHour(db::Database& database, const QString& where) {
  WeekdayHourTally t;
  auto rs = database.openRecordSet(WeekdayHourQuery(where), db::RecordSetKind::Snapshot);
  std::set<qint64> dates;
  for (rs->moveFirst(); !rs->eof(); rs->moveNext())
    AddWeekdayHourRow(t, dates, rs->value(0).toString(), rs->value(1).toLongLong());  // "YYYY-MM-DD HH"
  return t;
}

void AverageWeekdayHour(WeekdayHourTally& t, int spanDays) {
  t.average = true;
  for (std::size_t j = 0; j < 7; ++j) t.weekday[j] = t.days[j] >= 1 ? RoundValue(t.weekday[j] / t.days[j], 3, -1) : 0.0;
  t.averageSum = 0;
  for (double& h : t.hour) {
    h = spanDays > 0 ? RoundValue(h / spanDays, 3, -1) : 0.0;
    t.averageSum += h;
  }
}

void AverageWeekdayHour(WeekdayHourTally& t, const ViewSpanInfo& allAddressSpan) {
  AverageWeekdayHour(t, allAddressSpan.daysWithData);
}

QString ChartValueText(double value) {
  if (std::abs(value) < 9.0e15 && value == std::floor(value)) return QString::number(qint64(value));
  // An average: the single-precision value it was rounded to, in its shortest form.
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, float(value), std::chars_format::fixed);
  return QString::fromLatin1(text, r.ptr - text);
}

double WeekdayBarTop(double value, double largest) { return barTop(value, largest, kWeekdayBase); }
double HourBarTop(double value, double largest) { return barTop(value, largest, kHourBase); }

QString WeekdayHourSummary(const WeekdayHourTally& t, const ViewSpanInfo& span) {
  const QString count = t.requests == 0 ? QStringLiteral("該当なし")
                                        : QStringLiteral("件数 = ") + FormatCount(t.requests);
  return count + QStringLiteral(" ： ") + TallyPeriodLabel(span);
}

QString AverageText(const WeekdayHourTally& t) {
  if (!t.average) return QString();
  return QStringLiteral("(１日平均 ") + FormatCount(qint64(std::llround(RoundValue(t.averageSum, 3, -1)))) +
         QStringLiteral(" 件）");
}

QStringList WeekdayHourCsvLines(const WeekdayHourTally& t, bool heading) {
  QStringList lines;
  if (heading) lines << QStringLiteral("曜日,ｱｸｾｽ数");
  for (std::size_t j = 0; j < 7; ++j)
    lines << WeekdayName(j + 1) + u',' + ChartValueText(t.weekday[j]);
  lines << QStringLiteral(",");
  if (heading) lines << QStringLiteral("時間帯,ｱｸｾｽ数");
  for (int h = 0; h < 24; ++h)
    lines << QString::number(h) + QStringLiteral("～") + QString::number(h + 1) + u',' +
                 ChartValueText(t.hour[std::size_t(h)]);
  return lines;
}

QByteArray WeekdayHourCsvBytes(const WeekdayHourTally& t, bool heading, bool codePage932) {
  QByteArray bytes;
  for (const QString& line : WeekdayHourCsvLines(t, heading))
    bytes += (codePage932 ? cp932::encode(line) : line.toUtf8()) + "\r\n";
  return bytes;
}

QString WriteWeekdayHourCsv(const QString& path, const WeekdayHourTally& t, bool heading) {
  if (!cp932::available())
    return path + QStringLiteral(" を作成できません。(Shift_JIS(CP932)への変換表がありません)");
  const QByteArray bytes = WeekdayHourCsvBytes(t, heading, true);
  // Moved into place only when complete: a failed write keeps an older file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return path + QStringLiteral(" を作成できません。(") + file.errorString() + u')';
  // flush() first: commit() alone would not notice buffered bytes that failed.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    return path + QStringLiteral(" に書き込めません。(") + file.errorString() + u')';
  return QString();
}

Rgb HourBarColour(int hour) {
  const int h = hour < 12 ? hour : 23 - hour;
  return {10 * h, 20 * h, std::min(35 * h, 255)};
}
