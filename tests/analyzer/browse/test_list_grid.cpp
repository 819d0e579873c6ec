#include "analyzer/browse/list_grid.h"

#include <gtest/gtest.h>

TEST(GridRules, NavigationKeys) {
  EXPECT_EQ(GridKeyScroll(Qt::Key_PageDown, 20), 18);
  EXPECT_EQ(GridKeyScroll(Qt::Key_PageUp, 20), -18);
  EXPECT_EQ(GridKeyScroll(Qt::Key_Up, 20), -1);
  EXPECT_EQ(GridKeyScroll(Qt::Key_Left, 20), 0);
  EXPECT_FALSE(GridKeyScroll(Qt::Key_A, 20).has_value());
}

TEST(Columns, FieldFlagsAndVisibility) {
  EXPECT_EQ(LogColumnNames().size(), kLogColumnCount);
  EXPECT_EQ(LogColumnNames()[store::ColUrl], QStringLiteral("対象URL"));
  auto f = BuildFieldFlags(QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 対象URL"));
  std::array<int, kLogColumnCount> expected{};
  expected[0] = expected[12] = 1;
  EXPECT_EQ(f, expected);
  f = BuildFieldFlags(QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL"));
  expected[2] = expected[9] = 1;
  EXPECT_EQ(f, expected);

  const auto flags = BuildFieldFlags(QStringLiteral("対象URL"));
  EXPECT_FALSE(ColumnShown(true, flags, ViewAll, store::ColStatus));
  EXPECT_TRUE(ColumnShown(true, flags, ViewErrors, store::ColStatus));
  EXPECT_FALSE(ColumnShown(true, flags, ViewErrors, 10));
  EXPECT_TRUE(ColumnShown(false, flags, ViewAll, 10));
}

TEST(Columns, LastColumnTakesTheFreeWidth) {
  EXPECT_EQ(FilledLastWidth(100, 300, 1000), 700);  // room to spare: all of it
  EXPECT_EQ(FilledLastWidth(100, 300, 350), 100);   // none: its own width
  EXPECT_EQ(FilledLastWidth(100, 1200, 1000), 100); // the others overflow already
}
