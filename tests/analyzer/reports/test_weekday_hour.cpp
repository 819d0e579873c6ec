#include "analyzer/reports/weekday_hour.h"

#include "analyzer/browse/view_span.h"
#include "analyzer/store/log_store.h"
#include "common/cp932.h"
#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

ViewSpanInfo spanOf(const char* oldest, const char* newest, int days) {
  ViewSpanInfo s;
  s.oldest = QDateTime::fromString(QString::fromLatin1(oldest), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  s.newest = QDateTime::fromString(QString::fromLatin1(newest), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  s.daysWithData = days;
  return s;
}

}  // namespace

TEST(WeekdayHour, CountsTotalsAndTheEdgesOfTheDay) {
  TestEnv env;
  const QString path = env.path("log.mdb");
  // 2003-01-05 is a Sunday, 2003-01-06 a Monday, 2003-01-13 the next Monday.
  MakeWww(path, {{"1.1.1.1", "2003-01-05 23:59:59", "/a.htm"},
                 {"1.1.1.1", "2003-01-06 00:00:00", "/a.htm"},
                 {"1.1.1.1", "2003-01-06 09:10:00", "/b.htm"},
                 {"1.1.1.1", "2003-01-13 09:20:00", "/a.htm", "2"},
                 {"1.1.1.1", "2003-01-13 09:30:00", "/a.htm"}});
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);

  WeekdayHourTally t = CountWeekdayHour(*database, QString());
  EXPECT_EQ(t.requests, 5);
  EXPECT_EQ(t.weekday[0], 1);
  EXPECT_EQ(t.weekday[1], 4);
  EXPECT_EQ(t.days[0], 1);
  EXPECT_EQ(t.days[1], 2);
  EXPECT_EQ(t.hour[23], 1);
  EXPECT_EQ(t.hour[0], 1);
  EXPECT_EQ(t.hour[9], 3);
  EXPECT_EQ(WeekdayHourSummary(t, spanOf("2003-01-05 23:59:59", "2003-01-13 09:30:00", 3)),
            QStringLiteral("件数 = 5 ： 2003/01/05(日)～2003/01/13(月) ： 3日間"));
  EXPECT_EQ(AverageText(t), QString());

  // Both conditions apply to the counts and to the days.
  t = CountWeekdayHour(*database, QStringLiteral("WHERE ｼｽﾃﾑ状態 = '0' AND 対象URL Like '/a*'"));
  EXPECT_EQ(t.requests, 3);
  EXPECT_EQ(t.days[1], 2);
  EXPECT_EQ(t.weekday[1], 2);

  // No match.
  t = CountWeekdayHour(*database, QStringLiteral("WHERE 対象URL = 'x'"));
  EXPECT_EQ(t.requests, 0);
  AverageWeekdayHour(t, 3);
  EXPECT_TRUE(WeekdayHourSummary(t, spanOf("2003-01-05 00:00:00", "2003-01-13 00:00:00", 3))
                  .startsWith(QStringLiteral("該当なし ： ")));
  EXPECT_EQ(AverageText(t), QStringLiteral("(１日平均 0 件）"));
}

TEST(WeekdayHour, AveragesRoundHalfUpToOneDecimal) {
  WeekdayHourTally t;
  t.weekday[1] = 30;  // over 3 Mondays
  t.days[1] = 3;
  t.weekday[2] = 5;   // no days: 0
  t.hour[9] = 7;      // over D = 3: 2.3
  t.hour[10] = 0.75;  // 0.25 over D = 3 ... 0.75 / 3 = 0.25: 0.3
  t.hour[11] = 3000;
  AverageWeekdayHour(t, 3);
  EXPECT_EQ(ChartValueText(t.weekday[1]), QStringLiteral("10"));
  EXPECT_EQ(ChartValueText(t.weekday[2]), QStringLiteral("0"));
  EXPECT_EQ(ChartValueText(t.hour[9]), QStringLiteral("2.3"));
  EXPECT_EQ(ChartValueText(t.hour[10]), QStringLiteral("0.3"));
  EXPECT_EQ(AverageText(t), QStringLiteral("(１日平均 1,003 件）"));  // 2.3 + 0.3 + 1000
  // No days with data in the all-address view: the hour averages are 0.
  WeekdayHourTally none;
  none.hour[3] = 4;
  AverageWeekdayHour(none, 0);
  EXPECT_EQ(none.hour[3], 0);
  EXPECT_EQ(ChartValueText(12.5), QStringLiteral("12.5"));
  EXPECT_EQ(ChartValueText(1234567), QStringLiteral("1234567"));
}

// A log with a week missing: the hours are averaged over the two days that have data,
// not over the eight calendar days from the first to the last.
TEST(WeekdayHour, HoursAreAveragedOverTheDaysWithData) {
  TestEnv env;
  const QString path = env.path("gap.mdb");
  MakeWww(path, {{"1.1.1.1", "2003-01-06 09:10:00", "/a.htm"},
                 {"1.1.1.1", "2003-01-13 09:20:00", "/a.htm"},
                 {"1.1.1.1", "2003-01-13 09:30:00", "/a.htm"}});
  ViewSpanInfo span;
  ReadViewSpan(span, path, SpanFilter{});
  ASSERT_EQ(span.calendarDays, 8);
  ASSERT_EQ(span.daysWithData, 2);
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  WeekdayHourTally t = CountWeekdayHour(*database, QString());
  AverageWeekdayHour(t, span);
  EXPECT_EQ(ChartValueText(t.hour[9]), QStringLiteral("1.5"));
  EXPECT_EQ(ChartValueText(t.weekday[1]), QStringLiteral("1.5"));  // two Mondays
  EXPECT_EQ(AverageText(t), QStringLiteral("(１日平均 2 件）"));
}

// Without the code-page converter no file is written that would claim the code page.
TEST(WeekdayHour, NoCodePageConverterWritesNoFile) {
  TestEnv env;
  WeekdayHourTally t;
  cp932::pretendMissing(true);
  const QString why = WriteWeekdayHourCsv(env.path("w.csv"), t, true);
  cp932::pretendMissing(false);
  EXPECT_TRUE(why.contains("CP932")) << why.toStdString();
  EXPECT_FALSE(QFile::exists(env.path("w.csv")));
}

TEST(WeekdayHour, BarsAndColours) {
  EXPECT_EQ(WeekdayBarTop(40, 40), 300);
  EXPECT_EQ(WeekdayBarTop(20, 40), 1000);
  EXPECT_EQ(WeekdayBarTop(0, 0), 1700);
  EXPECT_EQ(HourBarTop(9, 9), 300);
  EXPECT_EQ(HourBarTop(0, 0), 2200);
  const struct {
    int hour, red, green, blue;
  } colours[] = {{0, 0, 0, 0}, {23, 0, 0, 0}, {1, 10, 20, 35}, {7, 70, 140, 245}, {8, 80, 160, 255}, {12, 110, 220, 255}};
  for (const auto& c : colours) {
    const Rgb rgb = HourBarColour(c.hour);
    EXPECT_EQ(rgb.red, c.red) << c.hour;
    EXPECT_EQ(rgb.green, c.green) << c.hour;
    EXPECT_EQ(rgb.blue, c.blue) << c.hour;
  }
}

TEST(WeekdayHour, CsvFileWithAndWithoutHeadings) {
  TestEnv env;
  WeekdayHourTally t;
  t.weekday[0] = 57;
  t.hour[0] = 15;
  t.hour[23] = 3;
  const QString path = env.path("w.csv");
  ASSERT_EQ(WriteWeekdayHourCsv(path, t, true), QString());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QStringList lines = cp932::decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 35);  // 34 lines, each ended by CR LF
  EXPECT_EQ(lines[0], QStringLiteral("曜日,ｱｸｾｽ数"));
  EXPECT_EQ(lines[1], QStringLiteral("日,57"));
  EXPECT_EQ(lines[7], QStringLiteral("土,0"));
  EXPECT_EQ(lines[8], QStringLiteral(","));
  EXPECT_EQ(lines[9], QStringLiteral("時間帯,ｱｸｾｽ数"));
  EXPECT_EQ(lines[10], QStringLiteral("0～1,15"));
  EXPECT_EQ(lines[33], QStringLiteral("23～24,3"));
  EXPECT_TRUE(bytes.startsWith(cp932::encode(QStringLiteral("曜日"))));
  EXPECT_EQ(WeekdayHourCsvLines(t, false).size(), 32);
  EXPECT_FALSE(WriteWeekdayHourCsv(env.path("none/w.csv"), t, true).isEmpty());
}

// The one grouped query gives what reading every time row by row and counting the days
// of each weekday with one query per weekday gives.
TEST(WeekdayHour, OneQueryEqualsTheRowByRowRule) {
  TestEnv env;
  const QString path = env.path("gen.mdb");
  MakeGeneratedWww(path, 3000, 7, QDate(2003, 12, 20), 40);
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  const QString where = QStringLiteral("WHERE 対象URL Like '*.htm'");
  const WeekdayHourTally t = CountWeekdayHour(*database, where);

  std::array<double, 7> weekday{};
  std::array<double, 24> hour{};
  qint64 n = 0;
  auto rows = database->openRecordSet(QStringLiteral("SELECT 接続日時 FROM WWW ") + where + QStringLiteral(" Order by 接続日時;"));
  for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
    const QDateTime time = rows->value(0).toDateTime();
    ++n;
    hour[std::size_t(time.time().hour())] += 1;
    weekday[std::size_t(time.date().dayOfWeek() % 7)] += 1;
  }
  EXPECT_EQ(t.requests, n);
  EXPECT_EQ(t.weekday, weekday);
  EXPECT_EQ(t.hour, hour);
  for (int j = 1; j <= 7; ++j) {
    auto days = database->openRecordSet(QStringLiteral("select DateValue(接続日時) from WWW ") + where +
                                        QStringLiteral(" and Weekday(接続日時) = %1 group by DateValue(接続日時)").arg(j));
    EXPECT_EQ(t.days[std::size_t(j - 1)], days->recordCount()) << j;
  }
}

// A full disk (a file-size limit in a child process): the failure is returned and an
// older file of the same name stays as it was.
TEST(WeekdayHour, AFailedCsvWriteKeepsTheOlderFile) {
  TestEnv env;
  const QString path = env.writeFile("wh.csv", "an older tally\r\n");
  const QByteArray before = fullDisk::checksum(path);
  WeekdayHourTally t;
  t.hour[9] = 12;
  const fullDisk::ChildResult r =
      fullDisk::runLimited(100, [&] { return WriteWeekdayHourCsv(path, t, true).toUtf8(); });
  ASSERT_TRUE(r.exited);
  EXPECT_TRUE(QString::fromUtf8(r.report).startsWith(path + QStringLiteral(" に書き込めません。"))) << r.report.toStdString();
  EXPECT_EQ(fullDisk::checksum(path), before);
  EXPECT_EQ(QDir(env.dir()).entryList({"wh*"}, QDir::Files | QDir::Hidden), QStringList{"wh.csv"});
}
