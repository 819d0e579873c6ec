// Host names through the resolver seam: a table stands in for the system's resolver.

#include "convlog/name_lookup.h"
#include "tests/convlog/convlog_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace convlog_test;
using namespace std::chrono_literals;

TEST(NameLookup, NamesAddressesKeepsUnnamedAndSlowOnesAndAsksOnce) {
  auto table = std::make_shared<TableResolver>(
      std::map<std::string, std::string>{{"192.168.1.5", "www1.example.jp"}, {"10.0.0.7", "slow.example.jp"},
                                         {"2001:db8::1", "v6.example.jp"}},
      "10.0.0.7", 2s);
  convlog::NameLookup lookup(table, 100, 4, 100ms);
  convlog::NameMap names;
  lookup.resolve({"192.168.1.5", "10.0.0.7", "10.0.0.9", "192.168.1.5", "2001:db8::1", "host.example.jp"}, names);
  EXPECT_EQ(names["192.168.1.5"], "www1.example.jp");
  EXPECT_EQ(names["10.0.0.7"], "10.0.0.7");  // over the time limit: the address stays
  EXPECT_EQ(names["10.0.0.9"], "10.0.0.9");  // no name
  EXPECT_EQ(names["2001:db8::1"], "v6.example.jp");
  EXPECT_EQ(names["host.example.jp"], "host.example.jp");  // not an address: never asked
  EXPECT_EQ(lookup.lookups(), 4u);
  EXPECT_EQ(lookup.timedOut(), 1u);

  // answers are cached: a second round asks nothing
  names.clear();
  lookup.resolve({"192.168.1.5", "10.0.0.9"}, names);
  EXPECT_EQ(names["192.168.1.5"], "www1.example.jp");
  EXPECT_EQ(lookup.lookups(), 4u);
  auto asked = table->asked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "192.168.1.5"), 1);
}

TEST(NameLookup, CacheKeepsTheMostRecentNames) {
  auto table = std::make_shared<TableResolver>(std::map<std::string, std::string>{{"10.0.0.1", "a"}, {"10.0.0.2", "b"}});
  convlog::NameLookup lookup(table, 1, 2, 1s);
  convlog::NameMap names;
  lookup.resolve({"10.0.0.1"}, names);
  names.clear();
  lookup.resolve({"10.0.0.2"}, names);  // pushes 10.0.0.1 out
  names.clear();
  lookup.resolve({"10.0.0.2", "10.0.0.1"}, names);
  EXPECT_EQ(names["10.0.0.1"], "a");
  EXPECT_EQ(lookup.lookups(), 3u);

  convlog::NameCache cache(2);
  cache.put("x", "1");
  cache.put("y", "2");
  ASSERT_NE(cache.find("x"), nullptr);  // x becomes the most recent
  cache.put("z", "3");
  EXPECT_EQ(cache.find("y"), nullptr);
  EXPECT_EQ(*cache.find("x"), "1");
  EXPECT_EQ(cache.size(), 2u);
}

TEST(NameLookup, ConversionReplacesAddressesAndKeepsTimedOutOnes) {
  TestEnv env;
  const QString in = env.writeFile(
      "IN051210.log",
      "192.168.1.5, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 1, 2, 3, 200, 0, GET, /a.htm, -,\r\n"
      "10.0.0.7, -, 12/10/2005, 7:55:21, W3SVC1, WEB1, 192.168.1.2, 1, 2, 3, 200, 0, GET, /b.htm, -,\r\n"
      "192.168.1.5, -, 12/10/2005, 7:55:22, W3SVC1, WEB1, 192.168.1.2, 1, 2, 3, 200, 0, GET, /c.htm, -,\r\n");
  convlog::Environment e;
  e.resolver = std::make_shared<TableResolver>(
      std::map<std::string, std::string>{{"192.168.1.5", "www1.example.jp"}, {"10.0.0.7", "slow.example.jp"}}, "10.0.0.7",
      1s);
  e.timeLimit = 100ms;
  const Result r = runConvlog({"-ii", "-d", "-t", "ncsa", in.toStdString()}, e);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = readLines(env.path("IN051210.log.ncsa.dns"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 16), "www1.example.jp ");
  EXPECT_EQ(lines[1].substr(0, 9), "10.0.0.7 ");
  EXPECT_EQ(lines[2].substr(0, 16), "www1.example.jp ");
}

TEST(NameLookup, NumericAddresses) {
  EXPECT_TRUE(convlog::isNumericAddress("192.168.1.5"));
  EXPECT_TRUE(convlog::isNumericAddress("::1"));
  EXPECT_FALSE(convlog::isNumericAddress("www.example.jp"));
  EXPECT_FALSE(convlog::isNumericAddress("192.168.1"));
  EXPECT_FALSE(convlog::isNumericAddress(""));
}
