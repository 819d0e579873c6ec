#include "analyzer/browse/period.h"

#include <gtest/gtest.h>

TEST(Period, ConditionAndCaptions) {
  const QDate first(2003, 1, 1), last(2003, 1, 31);
  EXPECT_EQ(DayEntryText(QDate(2003, 1, 5)), QStringLiteral("2003/01/05(日)"));
  EXPECT_EQ(DayEntryText(QDate(2003, 1, 11)), QStringLiteral("2003/01/11(土)"));

  BrowseState s;
  // A single day.
  ASSERT_EQ(ApplySpecifiedPeriod(s, QDate(2003, 1, 5), 0, 0, true, {}), PeriodOutcome::Applied);
  EXPECT_EQ(s.periodCondition,
            QStringLiteral("接続日時 between #2003/01/05 00:00:00# and #2003/01/05 23:59:59#"));
  EXPECT_EQ(PeriodCaption(s.periodSelection, QDate(2003, 1, 5), QDate(2003, 1, 5)),
            QStringLiteral("Tavrin[2003.01.05]:"));

  // Exactly the whole data period still sets a condition.
  ASSERT_EQ(ApplySpecifiedPeriod(s, first, 0, 30, true, {}), PeriodOutcome::Applied);
  EXPECT_FALSE(s.periodCondition.isEmpty());
  EXPECT_EQ(PeriodCaption(s.periodSelection, first, last), QStringLiteral("Tavrin[]:"));

  // Sunday and Saturday only.
  ASSERT_EQ(ApplySpecifiedPeriod(s, first, 5, 9, false, {true, false, false, false, false, false, true}),
            PeriodOutcome::Applied);
  EXPECT_EQ(s.periodCondition,
            QStringLiteral("接続日時 between #2003/01/06 00:00:00# and #2003/01/10 23:59:59# and "
                           "weekday(接続日時) in (1,7)"));
  EXPECT_EQ(PeriodCaption(s.periodSelection, first, last), QStringLiteral("Tavrin[2003.01.06～2003.01.10(日,土)]:"));
  EXPECT_EQ(s.periodSelection.weekdays, (std::array<int, 8>{0, 1, 0, 0, 0, 0, 0, 1}));

  // Refused choices leave the applied period as it was.
  const BrowseState before = s;
  EXPECT_EQ(ApplySpecifiedPeriod(s, first, 9, 5, true, {}), PeriodOutcome::StartAfterEnd);
  EXPECT_EQ(ApplySpecifiedPeriod(s, first, 0, 3, false, {}), PeriodOutcome::NoWeekday);
  EXPECT_EQ(s.periodCondition, before.periodCondition);
  EXPECT_EQ(s.periodSelection.startPos, 5);

  ApplyWholePeriod(s);
  EXPECT_EQ(s.periodCondition, QString());
  EXPECT_EQ(PeriodCaption(s.periodSelection, first, last), QStringLiteral("Tavrin:"));
}
