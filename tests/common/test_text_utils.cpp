/*
 * Covers the string helpers. GetCmdL splits text at a chosen set of delimiters, keeps at most 100
 * pieces and rejoins absolute paths split at blanks. SplitPath picks the folder or name of a path.
 * ReplaceAll does replace-all that never rescans inserted text. RoundValue handles rounding modes.
 * PeriodLabel and FormatCount produce display text.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

TEST(GetCmdL, SplitsAtTheChosenDelimiters) {
  struct Case {
    QString text;
    int code;
    QStringList pieces;
  };
  const QString nul(QChar(0));
  // Delimiter codes per the cases: 0 is blank and tab, 1 tab only, 2 blank only, -1 NUL only, -2
  // NUL, blank and tab, and a positive code is that character, here 44 for a comma. Runs of
  // delimiters and empty pieces vanish, and quotes get no special handling.
  const Case cases[] = {
      {"a  b\tc", 0, {"a", "b", "c"}},
      {"a b\tc d", 1, {"a b", "c d"}},
      {"a b\tc", 2, {"a", "b\tc"}},
      {"a" + nul + nul + "b c", -1, {"a", "b c"}},
      {"a" + nul + "b c\td", -2, {"a", "b", "c", "d"}},
      {",x,,y,", 44, {"x", "y"}},
      {"", 0, {}},
      {"   ", 0, {}},
      {"\"quoted piece\"", 0, {"\"quoted", "piece\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCmdL(c.text, c.code), c.pieces) << c.text.toStdString();
}

TEST(GetCmdL, KeepsAtMostOneHundredPieces) {
  QStringList many;
  for (int i = 0; i < 120; ++i) many << QString::number(i);
  const QStringList pieces = GetCmdL(many.join(' '), 0);
  // Of 120 pieces the first 100 are kept, so the last is "99".
  ASSERT_EQ(pieces.size(), 100);
  EXPECT_EQ(pieces.last(), "99");
}

TEST(GetCmdL, RejoinsAPathSplitAtBlanks) {
  EXPECT_EQ(GetCmdL("/home/u/My Logs/ex0101.log", 0), QStringList{"/home/u/My Logs/ex0101.log"});
  // The second text first splits into "/data/My" and "Logs/b.log". Since the latter has a slash
  // and the former is absolute, they join back with a blank.
  EXPECT_EQ(GetCmdL("/data/a.log /data/My Logs/b.log", -2),
            (QStringList{"/data/a.log", "/data/My Logs/b.log"}));
  // Only a piece with a folder part joins, and only onto an absolute path.
  EXPECT_EQ(GetCmdL("/data/a.log plain", 0), (QStringList{"/data/a.log", "plain"}));
  EXPECT_EQ(GetCmdL("rel/a.log sub/b.log", 0), (QStringList{"rel/a.log", "sub/b.log"}));
}

TEST(SplitPath, Modes) {
  EXPECT_EQ(SplitPath("/logs/ex0320.log", 0), "/logs/");
  EXPECT_EQ(SplitPath("/logs/ex0320.log", 1), "ex0320.log");
  // Mode 2 joins folder and name with another "/", so a folder that already ends in one gives
  // "//".
  EXPECT_EQ(SplitPath("/logs/ex0320.log", 2), "/logs//ex0320.log");
  EXPECT_EQ(SplitPath("/logs/ex0320.log", 7), "");
  EXPECT_EQ(SplitPath("ex0320.log", 0), "");
  EXPECT_EQ(SplitPath("ex0320.log", 1), "ex0320.log");
  EXPECT_EQ(SplitPath("/", 0), "/");
}

TEST(ReplaceAll, ResumesAfterTheReplacement) {
  EXPECT_EQ(ReplaceAll("a=1,,b=2,,", ",,", ""), "a=1b=2");
  // The search resumes after each inserted "aa", so the new text is never matched again: three "a"
  // become six.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  // Matching is case-sensitive: "not" stays.
  EXPECT_EQ(ReplaceAll("NOT 10.* not", "NOT", ""), " 10.* not");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(RoundValue, Modes) {
  // The third argument is the decimal exponent of the step: -1 rounds to tenths and 2 to hundreds.
  // Mode 3 goes to the nearest step, 2.333 to 2.3 and 0.25 up to 0.3; mode 2 rounds up, 2.31 to
  // 2.4.
  EXPECT_FLOAT_EQ(RoundValue(7.0 / 3.0, 3, -1), 2.3f);
  EXPECT_FLOAT_EQ(RoundValue(0.25, 3, -1), 0.3f);
  EXPECT_FLOAT_EQ(RoundValue(2.349, 1, -1), 2.3f);
  EXPECT_FLOAT_EQ(RoundValue(2.31, 2, -1), 2.4f);
  EXPECT_FLOAT_EQ(RoundValue(1234, 3, 2), 1200.0f);
  // Mode 4 rounds up to a multiple of five steps: 0.5 at exponent -1 (1.2 to 1.5, 1.7 to 2.0), 5
  // at exponent 0 (12 to 15). An unknown mode such as 9 returns the value unchanged.
  EXPECT_FLOAT_EQ(RoundValue(1.2, 4, -1), 1.5f);
  EXPECT_FLOAT_EQ(RoundValue(1.7, 4, -1), 2.0f);
  EXPECT_FLOAT_EQ(RoundValue(12, 4, 0), 15.0f);
  EXPECT_FLOAT_EQ(RoundValue(1.77, 9, 0), 1.77f);
}

TEST(PeriodLabel, OneDayAndSeveralDays) {
  const QDateTime a(QDate(2003, 1, 5), QTime(0, 1));
  // Only the dates count: two times on the same day give one date, different days give a range
  // joined by "～".
  EXPECT_EQ(PeriodLabel(a, QDateTime(QDate(2003, 1, 5), QTime(23, 59))), "【2003.01.05】");
  EXPECT_EQ(PeriodLabel(a, QDateTime(QDate(2003, 1, 31), QTime(1, 0))), "【2003.01.05～2003.01.31】");
}

TEST(FormatCount, GroupsThousands) {
  EXPECT_EQ(FormatCount(0), "0");
  EXPECT_EQ(FormatCount(999), "999");
  EXPECT_EQ(FormatCount(1234), "1,234");
  EXPECT_EQ(FormatCount(12345678), "12,345,678");
}
