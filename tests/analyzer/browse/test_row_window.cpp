#include "analyzer/browse/row_window.h"

#include <gtest/gtest.h>

// A window of 100 rows keeps 25 rows of room (a quarter) on each side that has rows beyond.
TEST(RowWindow, PlacesTheWindowAroundTheRowsToShow) {
  struct Case {
    const char* what;
    qint64 total, first, top, span, want;
  } cases[] = {
      {"short result: never windowed", 80, 0, 50, 20, 0},
      {"inside with room on both sides", 1000, 0, 30, 20, 0},
      {"at the result's top no room above is needed", 1000, 0, 0, 20, 0},
      {"too near the lower edge: centred", 1000, 0, 60, 20, 20},
      {"past the window: centred on the rows", 1000, 0, 500, 20, 460},
      {"too near the upper edge with rows above", 1000, 400, 410, 20, 370},
      {"above the window", 1000, 400, 10, 20, 0},
      {"the last rows: clamped to the end", 1000, 0, 980, 20, 900},
      {"at the result's end no room below is needed", 1000, 900, 980, 20, 900},
      {"a row beyond the end is the last row", 1000, 0, 5000, 20, 900},
      {"a negative row is the first", 1000, 500, -7, 20, 0},
  };
  for (const Case& c : cases) {
    RowWindow w(100);
    w.setTotal(c.total);
    w.moveTo(c.first);
    EXPECT_EQ(w.placeFor(c.top, c.span), c.want) << c.what;
  }
}

TEST(RowWindow, MapsRowsAndClampsItsStart) {
  RowWindow w(100);
  w.setTotal(50);
  EXPECT_FALSE(w.windowed());
  EXPECT_EQ(w.size(), 50);
  EXPECT_FALSE(w.moveTo(10));  // a short result always starts at its top
  EXPECT_EQ(w.first(), 0);

  w.setTotal(1000);
  EXPECT_TRUE(w.windowed());
  EXPECT_EQ(w.size(), 100);
  EXPECT_TRUE(w.moveTo(2000));
  EXPECT_EQ(w.first(), 900);
  EXPECT_EQ(w.toLocal(950), 50);
  EXPECT_EQ(w.toLocal(899), -1);
  EXPECT_EQ(w.toLocal(1000), -1);
  EXPECT_EQ(w.toAbsolute(99), 999);
  EXPECT_TRUE(w.contains(900));

  // More rows leave the window where it is; fewer pull it back inside the result.
  w.setTotal(5000);
  EXPECT_EQ(w.first(), 900);
  w.setTotal(950);
  EXPECT_EQ(w.first(), 850);
  w.setCapacity(1000);
  EXPECT_EQ(w.first(), 0);
  EXPECT_FALSE(w.windowed());
}
