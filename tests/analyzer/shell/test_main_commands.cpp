#include "analyzer/shell/main_commands.h"

#include <gtest/gtest.h>

TEST(ArrangeTest, TilesShareTheAreaWithoutGaps) {
  const QRect area(0, 0, 100, 50);
  const QList<QRect> rows = TileRects(3, area, false);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], QRect(0, 0, 100, 16));
  EXPECT_EQ(rows[2], QRect(0, 32, 100, 18));  // the last takes the rounding rest
  const QList<QRect> cols = TileRects(2, area, true);
  EXPECT_EQ(cols[1], QRect(50, 0, 50, 50));
  EXPECT_TRUE(TileRects(0, area, true).isEmpty());

  const QList<QRect> icons = IconRects(3, area, QSize(40, 10));
  EXPECT_EQ(icons[0], QRect(0, 40, 40, 10));
  EXPECT_EQ(icons[2], QRect(0, 30, 40, 10));  // two fit a row; the third wraps upwards
}

TEST(MainCommands, CascadeStepsByATitleBarAndStartsAgainWhenOutOfRoom) {
  const QRect area(0, 0, 600, 400);
  const QList<QRect> three = CascadeRects(3, area, 25);
  ASSERT_EQ(three.size(), 3);
  EXPECT_EQ(three[0], QRect(0, 0, 550, 350));
  EXPECT_EQ(three[1], QRect(25, 25, 550, 350));
  EXPECT_EQ(three[2], QRect(50, 50, 550, 350));
  for (const QRect& r : three) EXPECT_TRUE(area.contains(r)) << r.x();

  // Many windows keep half the area each and wrap to the top; every caption still shows
  // on the windows of one round.
  const QList<QRect> many = CascadeRects(12, area, 25);
  EXPECT_EQ(many[0].size(), QSize(325, 200));
  for (const QRect& r : many) EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y();
  EXPECT_EQ(many[9].topLeft(), QPoint(0, 0));
  EXPECT_TRUE(CascadeRects(0, area, 25).isEmpty());
}
