// The line formats below the import and convlog: date orders, NCSA lines, time shifts.

#include "logformats/iis_line.h"
#include "logformats/ncsa_line.h"
#include "logformats/log_kind.h"
#include "logformats/request.h"
#include "logformats/text_encoding.h"
#include "logformats/utc_to_local.h"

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

TEST(NcsaLine, EscapedQuotesInTheRequestAndQuotedAgentsHoldingQuotes) {
  Request r;
  std::string why;
  ASSERT_TRUE(parseNcsaLine("1.2.3.4 - - [01/Feb/2006:13:04:05 +0900] \"GET /q\\\"x.htm HTTP/1.1\" 404 - "
                            "\"http://a/?q=\\\"b\\\"\" \"Mozilla/5.0 (\\\"odd\\\" agent)\"",
                            r, why))
      << why;
  EXPECT_EQ(r.url, "/q\"x.htm");  // \" is one escaped quote
  EXPECT_EQ(r.status, "404");
  EXPECT_EQ(r.bytesSent, "-");
}

TEST(LogKind, ToldFromTheFirstLines) {
  const std::string iis = "1.2.3.4, -, 3/20/01, 7:55:20, W3SVC1, WEB1, 1.2.3.5, 10, 20, 30, 200, 0, GET, /a, -,";
  const std::string ncsa = "1.2.3.4 - - [20/Mar/2001:07:55:20 +0900] \"GET / HTTP/1.0\" 200 12";
  const std::string combined = ncsa + " \"-\" \"Mozilla/4.0 (compatible)\"";
  const std::string commaRich = "1.2.3.4 - - [20/Mar/2001:07:55:20 +0900] \"GET /items?ids=101,102,103,104,105,106,"
                                "107,108,109,110,111,112,113,114,115 HTTP/1.1\" 200 12 \"-\" \"Mozilla/5.0 (X11, Linux)\"";
  const std::string stackTrace = "at a.b(c, d, e, f, g, h, i, j, k, l, m, n, o, p, q)";
  struct C {
    std::string first, test;
    LogKind kind;
  };
  const C cases[] = {
      {"#Software: Microsoft Internet Information Services 6.0", "#Version: 1.0", LogKind::W3c},
      {"#Fields: date time c-ip", "", LogKind::W3c},
      {iis, iis, LogKind::Iis},
      {"a heading", iis, LogKind::Iis},
      {ncsa, ncsa, LogKind::NcsaCommon},
      {"a heading", combined, LogKind::NcsaCombined},
      {ncsa, "", LogKind::NcsaCommon},  // a file of one request
      {iis, "", LogKind::Unknown},
      {"hello", "world, of, text", LogKind::Unknown},
      {"# a comment", "x", LogKind::Unknown},
      {"", "#Software: x", LogKind::W3c},  // a blank line before the directives
      // A request's commas do not make it the server's comma-separated format.
      {"a heading", commaRich, LogKind::NcsaCombined},
      {commaRich, commaRich, LogKind::NcsaCombined},
      // Nor does a line of junk between NCSA requests.
      {ncsa, stackTrace, LogKind::NcsaCommon},
      {"a heading", stackTrace, LogKind::Iis},  // the comma count is the last resort
  };
  for (const C& c : cases) EXPECT_EQ(recogniseLog(c.first, c.test), c.kind) << c.first << " / " << c.test;
}

TEST(UtcToLocal, FollowsTheZoneAcrossMidnightAndDaylightSaving) {
  struct C {
    const char* zone;
    int y, m, d, h, mi;  // UTC
    int ly, lm, ld, lh, lmi;
  };
  const C cases[] = {
      {"Asia/Tokyo", 2001, 3, 20, 20, 30, 2001, 3, 21, 5, 30},
      {"Asia/Tokyo", 2000, 12, 31, 15, 0, 2001, 1, 1, 0, 0},
      {"America/New_York", 2021, 3, 14, 6, 59, 2021, 3, 14, 1, 59},  // still standard time
      {"America/New_York", 2021, 3, 14, 7, 0, 2021, 3, 14, 3, 0},    // summer time began
      {"America/New_York", 2021, 11, 7, 5, 59, 2021, 11, 7, 1, 59},
      {"America/New_York", 2021, 11, 7, 6, 0, 2021, 11, 7, 1, 0},    // the hour again
      {"Asia/Kolkata", 2021, 1, 1, 0, 0, 2021, 1, 1, 5, 30},
  };
  for (const C& c : cases) {
    UtcToLocal toLocal{QTimeZone(c.zone)};
    // Twice through the same converter: the cached stretch must give the same answer.
    for (int pass = 0; pass < 2; ++pass) {
      Request r;
      r.year = c.y, r.month = c.m, r.day = c.d, r.hour = c.h, r.minute = c.mi;
      toLocal.apply(r);
      EXPECT_EQ((std::tuple{r.year, r.month, r.day, r.hour, r.minute}), (std::tuple{c.ly, c.lm, c.ld, c.lh, c.lmi}))
          << c.zone << " " << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi;
    }
  }
}

TEST(TextEncoding, TellsUtf8FromTheCodePage) {
  struct C {
    std::string bytes;
    bool utf8;
  };
  const C cases[] = {
      {"/index.htm", true},
      {"/\xE6\x97\xA5\xE6\x9C\xAC.htm", true},   // 日本 in UTF-8
      {"/\x93\xFA\x96\x7B.htm", false},           // 日本 in the code page
      {"\xC0\xAF", false},                        // an overlong "/"
      {"\xED\xA0\x80", false},                    // a surrogate
      {"\xF4\x90\x80\x80", false},                // above U+10FFFF
      {"\xE6\x97", false},                        // cut short
      {"\xF0\x9F\x98\x80", true},                 // an emoji
  };
  for (const C& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(withoutBom("\xEF\xBB\xBF#Fields: x"), "#Fields: x");
  EXPECT_EQ(recogniseLog("\xEF\xBB\xBF#Software: x", ""), LogKind::W3c);
}
