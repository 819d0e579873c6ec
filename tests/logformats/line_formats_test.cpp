// The line formats below the import and convlog: date orders, NCSA lines, time shifts.

#include "logformats/iis_line.h"
#include "logformats/ncsa_line.h"
#include "logformats/request.h"

#include <gtest/gtest.h>

using namespace logformats;

TEST(IisDateOrder, NamedOrderFirstThenTheFirstThatFits) {
  struct C {
    const char* date;
    DateOrder order;
    int y, m, d;  // 0: does not convert
  };
  const C cases[] = {
      {"03/20/2001", DateOrder::Default, 2001, 3, 20},
      {"3/20/01", DateOrder::Default, 2001, 3, 20},
      {"2001-03-20", DateOrder::Default, 2001, 3, 20},
      {"20/03/2001", DateOrder::Default, 0, 0, 0},  // the import's reading: m/d/y only
      {"03/04/05", DateOrder::MonthDayYear, 2005, 3, 4},
      {"03/04/05", DateOrder::YearMonthDay, 2003, 4, 5},
      {"03/04/05", DateOrder::DayMonthYear, 2005, 4, 3},
      {"2005/04/03", DateOrder::DayMonthYear, 2005, 4, 3},  // four-digit year in front: y/m/d
      {"03/20/2001", DateOrder::DayMonthYear, 2001, 3, 20},  // month 20 impossible: m/d/y
      {"20/03/2001", DateOrder::MonthDayYear, 2001, 3, 20},  // falls to d/m/y
      {"13/13/05", DateOrder::MonthDayYear, 0, 0, 0},
      {"02/29/2001", DateOrder::MonthDayYear, 0, 0, 0},
      {"12.10.05", DateOrder::DayMonthYear, 2005, 10, 12},
      {"12/10-05", DateOrder::DayMonthYear, 0, 0, 0},
      {"99/12/31", DateOrder::YearMonthDay, 1999, 12, 31},
  };
  for (const C& c : cases) {
    int y = 0, m = 0, d = 0;
    const bool ok = readDate(c.date, c.order, y, m, d);
    EXPECT_EQ(ok, c.y != 0) << c.date << " order " << int(c.order);
    if (ok) {
      EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{c.y, c.m, c.d})) << c.date << " order " << int(c.order);
    }
  }
}

TEST(NcsaLine, ReadsCommonAndCombinedLinesAndRefusesOthers) {
  Request r;
  std::string why;
  ASSERT_TRUE(parseNcsaLine(
      "host.jp - John Smith [01/Feb/2006:13:04:05 -0500] \"GET /a b.htm?x=1 HTTP/1.1\" 200 512 \"ref\" \"agent\"", r, why));
  EXPECT_EQ(r.client, "host.jp");
  EXPECT_EQ(r.user, "John Smith");
  EXPECT_EQ((std::tuple{r.year, r.month, r.day, r.hour, r.minute, r.second}), (std::tuple{2006, 2, 1, 13, 4, 5}));
  EXPECT_EQ(r.zone, "-0500");
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.url, "/a b.htm");
  EXPECT_EQ(r.query, "x=1");
  EXPECT_EQ(r.protocol, "HTTP/1.1");
  EXPECT_EQ(r.status, "200");
  EXPECT_EQ(r.bytesSent, "512");

  std::string out;
  appendNcsaLine(out, r, r.zone);
  EXPECT_EQ(out, "host.jp - John Smith [01/Feb/2006:13:04:05 -0500] \"GET /a b.htm?x=1 HTTP/1.1\" 200 512\n");

  for (const char* bad : {"host - - 01/Feb/2006:13:04:05 -0500 \"GET / HTTP/1.0\" 200 1",
                          "host - - [01/Foo/2006:13:04:05 -0500] \"GET / HTTP/1.0\" 200 1",
                          "host - - [31/Feb/2006:13:04:05 -0500] \"GET / HTTP/1.0\" 200 1",
                          "host - - [01/Feb/2006:13:04:05 -0500] GET / 200 1",
                          "host - - [01/Feb/2006:13:04:05 -0500] \"GET / HTTP/1.0\""}) {
    EXPECT_FALSE(parseNcsaLine(bad, r, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST(RequestTime, ShiftsAcrossDaysMonthsAndYears) {
  Request r;
  r.year = 2005, r.month = 12, r.day = 31, r.hour = 20, r.minute = 30;
  shiftMinutes(r, 9 * 60);
  EXPECT_EQ((std::tuple{r.year, r.month, r.day, r.hour, r.minute}), (std::tuple{2006, 1, 1, 5, 30}));
  shiftMinutes(r, -(5 * 60 + 31));
  EXPECT_EQ((std::tuple{r.year, r.month, r.day, r.hour, r.minute}), (std::tuple{2005, 12, 31, 23, 59}));
  r.year = 2004, r.month = 3, r.day = 1, r.hour = 0, r.minute = 0;
  shiftMinutes(r, -1);
  EXPECT_EQ((std::tuple{r.year, r.month, r.day, r.hour, r.minute}), (std::tuple{2004, 2, 29, 23, 59}));
}
