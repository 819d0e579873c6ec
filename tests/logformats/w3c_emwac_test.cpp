// W3C extended lines on their way to the other forms: the server's name that EMWAC lines
// carry, and UTC times moved into local time by one converter over a whole file.

#include "logformats/emwac_line.h"
#include "logformats/request.h"
#include "logformats/utc_to_local.h"
#include "logformats/w3c_line.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <tuple>

using namespace logformats;

namespace {

// The EMWAC server field: the computer's name when the line has one, else the site's.
TEST(W3cToEmwac, TheServerIsTheComputerNameBeforeTheSiteName) {
  const struct {
    const char* fields;
    const char* line;
    const char* server;
  } cases[] = {
      {"#Fields: date time s-sitename s-computername c-ip cs-method cs-uri-stem sc-status",
       "2003-01-06 09:10:00 W3SVC1 WEBHOST 10.0.0.1 GET /a.htm 200", "WEBHOST"},
      {"#Fields: date time s-computername s-sitename c-ip cs-method cs-uri-stem sc-status",
       "2003-01-06 09:10:00 WEBHOST W3SVC1 10.0.0.1 GET /a.htm 200", "WEBHOST"},
      {"#Fields: date time s-sitename s-computername c-ip cs-method cs-uri-stem sc-status",
       "2003-01-06 09:10:00 W3SVC1 - 10.0.0.1 GET /a.htm 200", "W3SVC1"},
      {"#Fields: date time s-sitename c-ip cs-method cs-uri-stem sc-status",
       "2003-01-06 09:10:00 W3SVC1 10.0.0.1 GET /a.htm 200", "W3SVC1"},
      {"#Fields: date time c-ip cs-method cs-uri-stem sc-status", "2003-01-06 09:10:00 10.0.0.1 GET /a.htm 200", "-"},
  };
  for (const auto& c : cases) {
    W3cLayout layout;
    layout.directive(c.fields);
    std::vector<std::string_view> values;
    Request r;
    std::string reason;
    ASSERT_TRUE(layout.parse(c.line, values, r, reason)) << reason;
    std::string out;
    appendEmwacLine(out, r);
    std::vector<std::string_view> emwac;
    splitBlanks(out, emwac);
    ASSERT_EQ(emwac.size(), 13u) << out;
    EXPECT_EQ(emwac[2], c.server) << c.line;
    EXPECT_EQ(emwac[3], "10.0.0.1");
  }
}

// One converter for a whole file, its times going forward and back across the zone's
// transitions: the stretch it remembers ends exactly at each transition.
TEST(UtcToLocal, OneConverterAcrossTransitionsBothWays) {
  struct C {
    int y, m, d, h, mi, s;  // UTC
    int lh, lmi, ls;        // local, same day in every case
  };
  const C walk[] = {
      {2021, 3, 14, 6, 59, 59, 1, 59, 59},  // the last standard second
      {2021, 3, 14, 7, 0, 0, 3, 0, 0},      // summer time from this second
      {2021, 3, 14, 6, 59, 59, 1, 59, 59},  // back again before it
      {2021, 3, 14, 7, 0, 0, 3, 0, 0},
      {2021, 11, 7, 5, 59, 59, 1, 59, 59},  // the last summer second
      {2021, 11, 7, 6, 0, 0, 1, 0, 0},      // standard time: the hour comes again
      {2021, 11, 7, 5, 59, 59, 1, 59, 59},
      {2021, 3, 14, 7, 0, 0, 3, 0, 0},      // far back into the spring stretch
  };
  UtcToLocal toLocal{QTimeZone("America/New_York")};
  for (const C& c : walk) {
    Request r;
    r.year = c.y, r.month = c.m, r.day = c.d, r.hour = c.h, r.minute = c.mi, r.second = c.s;
    toLocal.apply(r);
    EXPECT_EQ((std::tuple{r.day, r.hour, r.minute, r.second}), (std::tuple{c.d, c.lh, c.lmi, c.ls}))
        << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

}  // namespace
