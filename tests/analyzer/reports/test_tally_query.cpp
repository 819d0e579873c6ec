/*
 * Checks the text-building side of the tally reports. It covers how two filter fragments combine
 * into one WHERE clause and the exact SQL of the URL tally and the two cross tabs. It also covers
 * the starting time bucket chosen from a span length, weekday captions, the view and period
 * labels, and URL shortening to a width. Every check is made on returned strings; no database is
 * opened.
 */
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"

#include <gtest/gtest.h>

TEST(TallyQuery, WhereClauseTable) {
  struct Case {
    const char* w;
    const char* c;
    const char* where;
  } cases[] = {{"", "", ""},
               {"", "対象URL Like '*.asp'", "WHERE 対象URL Like '*.asp'"},
               {"ｼｽﾃﾑ状態 = '0'", "", "WHERE ｼｽﾃﾑ状態 = '0'"},
               {"ｼｽﾃﾑ状態 = '0'", "対象URL Like '*.asp'", "WHERE ｼｽﾃﾑ状態 = '0' AND 対象URL Like '*.asp'"}};
  // Either fragment may be empty: a lone non-empty fragment follows WHERE, two are joined with
  // AND, and two empty ones give no clause at all.
  for (const Case& c : cases)
    EXPECT_EQ(TallyWhere(QString::fromUtf8(c.w), QString::fromUtf8(c.c)), QString::fromUtf8(c.where)) << c.w << c.c;
}

TEST(TallyQuery, QueryTexts) {
  EXPECT_EQ(UrlTallyQuery(TallyWhere(QStringLiteral("ｼｽﾃﾑ状態 = '0'"),
                                     QStringLiteral("(対象URL Like '*Default.htm' OR 対象URL Like '*Index.htm')"))),
            QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW WHERE ｼｽﾃﾑ状態 = '0' AND (対象URL Like "
                           "'*Default.htm' OR 対象URL Like '*Index.htm') GROUP BY 対象URL order by 2 desc,1;"));
  // With an empty where, FROM WWW is followed by two spaces, since the empty clause still takes
  // its slot.
  EXPECT_EQ(ClientUrlTallyQuery(QString()),
            QStringLiteral("TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  "
                           "GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;"));
  // The where text is inserted as given, and BucketHour pivots on DatePart with 'h'.
  EXPECT_EQ(UrlTimeTallyQuery(QStringLiteral("WHERE w"), BucketHour),
            QStringLiteral("TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE w "
                           "GROUP BY 対象URL ORDER BY 対象URL PIVOT DatePart('h', 接続日時)"));
  EXPECT_TRUE(UrlTimeTallyQuery(QString(), BucketDate).endsWith(QStringLiteral("PIVOT Format(接続日時,'Short Date')")));
  // A null entry is skipped; the query for every other bucket must contain its interval literal.
  const char* const intervals[] = {"'h'", nullptr, "'w'", "'m'", "'q'", "'yyyy'", "'d'"};
  for (int b = 0; b < BucketCount; ++b)
    if (intervals[b]) {
      EXPECT_TRUE(UrlTimeTallyQuery(QString(), b).contains(QString::fromLatin1(intervals[b]))) << b;
    }
  // TimeBucketNames must give one name per bucket.
  EXPECT_EQ(TimeBucketNames().size(), BucketCount);
}

TEST(TallyQuery, InitialBucketAndWeekdayCaptions) {
  // Spans in days map to buckets: 0 and 1 give hours, 2 gives dates, 7, 14 and 28 give weekdays,
  // and 15 and 60 give dates. 61 and 365 give months and 366 gives a year, while a negative span
  // falls back to hours.
  const std::pair<int, int> cases[] = {{0, BucketHour},  {1, BucketHour},    {2, BucketDate},   {7, BucketWeekday},
                                       {14, BucketWeekday}, {15, BucketDate}, {28, BucketWeekday}, {60, BucketDate},
                                       {61, BucketMonth}, {365, BucketMonth}, {366, BucketYear}, {-3, BucketHour}};
  for (const auto& [days, bucket] : cases) EXPECT_EQ(InitialTimeBucket(days), bucket) << days;
  // Captions 1 to 7 become weekday names from 日 to 土; anything else, including 0, 8 and an empty
  // string, passes through unchanged.
  EXPECT_EQ(WeekdayBucketCaption(QStringLiteral("1")), QStringLiteral("日"));
  EXPECT_EQ(WeekdayBucketCaption(QStringLiteral("7")), QStringLiteral("土"));
  for (const char* kept : {"0", "8", "12", "対象URL", ""})
    EXPECT_EQ(WeekdayBucketCaption(QString::fromUtf8(kept)), QString::fromUtf8(kept));
}

TEST(TallyTexts, StatusAndPeriodLabels) {
  // The count is grouped by thousands, 1234 as 1,234, and follows the view text after a full-width
  // space.
  EXPECT_EQ(TallyViewText(ViewPrivate, QString(), false) + UrlTallyCountText(1234),
            QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象　[集計対象URL = 1,234個]"));
  EXPECT_EQ(UrlTallyCountText(0), QStringLiteral("　[集計対象URL = 0個]"));
  // The cross-tally count pads 57 with a leading space inside the brackets.
  EXPECT_EQ(TallyViewText(ViewAll, QString(), false) + CrossTallyCountText(57),
            QStringLiteral("全ｱﾄﾞﾚｽ対象　[ 57件]"));
  EXPECT_EQ(TallyViewText(ViewGlobal, QString(), false), QStringLiteral("ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ対象"));
  EXPECT_EQ(TallyViewText(ViewSpecified, QStringLiteral("192.168.*"), false), QStringLiteral("指定(192.168.*)対象"));
  EXPECT_EQ(TallyViewText(ViewErrors, QString(), false), QStringLiteral("ｱｸｾｽｴﾗｰ対象"));
  // Only successful requests counted: named as the list window names it; the error view
  // has none to narrow.
  EXPECT_EQ(TallyViewText(ViewAll, QString(), true), QStringLiteral("全ｱﾄﾞﾚｽ対象(正常ｱｸｾｽ分)"));
  EXPECT_EQ(TallyViewText(ViewSpecified, QStringLiteral("10.*"), true), QStringLiteral("指定(10.*)対象(正常ｱｸｾｽ分)"));
  EXPECT_EQ(TallyViewText(ViewErrors, QString(), true), QStringLiteral("ｱｸｾｽｴﾗｰ対象"));

  ViewSpanInfo span;
  span.oldest = QDateTime(QDate(2003, 1, 5), QTime(9, 0));
  span.newest = QDateTime(QDate(2003, 1, 31), QTime(23, 0));
  span.daysWithData = 25;
  // The label shows both dates with their weekday and daysWithData as given, 25, not the 27
  // calendar days from the 5th to the 31st.
  EXPECT_EQ(TallyPeriodLabel(span), QStringLiteral("2003/01/05(日)～2003/01/31(金) ： 25日間"));
}

// One character, one unit: the cases read as the widths they need.
TEST(TallyTexts, UrlsKeepTheirStartAndLastPart) {
  // Each character counts as one width unit, so the length of each result, ellipsis included,
  // equals its width: 5 + 1 + 11 = 17 for the second case.
  const auto chars = [](const QString& s) { return int(s.size()); };
  const struct {
    const char* url;
    int width;
    const char* shown;
  } cases[] = {
      {"/_vti_bin/owssvr.dll", 20, "/_vti_bin/owssvr.dll"},  // fits
      {"/_vti_bin/owssvr.dll", 17, "/_vti…/owssvr.dll"},
      {"/_vti_bin/owssvr.dll", 12, "…/owssvr.dll"},
      {"/index.htm", 6, "/in…tm"},  // one part: both ends
      {"/a/very-long-file-name.html", 9, "/a/v…html"},  // the last part alone too long
      {"/a/b.htm", 1, "…"},
  };
  // The start is kept up to the cut and the last path part after it. When that part alone does not
  // fit it is cut in its middle, and a width of 1 leaves only the ellipsis.
  for (const auto& c : cases)
    EXPECT_EQ(ElideUrl(QString::fromUtf8(c.url), c.width, chars), QString::fromUtf8(c.shown))
        << c.url << " " << c.width;
}
