// NCSA request escapes and counts, as the import and convlog both read and write them.

#include "logformats/iis_line.h"
#include "logformats/ncsa_line.h"
#include "logformats/request.h"

#include <gtest/gtest.h>

using namespace logformats;

namespace {

const std::string kStamp = "192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] ";

}  // namespace

TEST(NcsaEscapes, BackslashAndQuoteEscapesReadAsOneCharacter) {
  struct C {
    std::string tail;  // after the time stamp
    const char *url, *query, *protocol, *status, *bytes;
  };
  const C cases[] = {
      // an escaped backslash ends the request; the referrer is not taken for part of it
      {R"("GET /dir\\" 404 196 "http://ref.example/" "Mozilla/4.0")", "/dir\\", "", "", "404", "196"},
      {R"("GET /b\"x.htm?q=\"1\" 2 HTTP/1.0" 200 2000)", "/b\"x.htm", "q=\"1\" 2", "HTTP/1.0", "200", "2000"},
      {R"("GET /a\\\"b HTTP/1.1" 200 1)", "/a\\\"b", "", "HTTP/1.1", "200", "1"},
      // any other backslash stands for itself
      {R"("GET /c\d.htm HTTP/1.1" 200 1)", "/c\\d.htm", "", "HTTP/1.1", "200", "1"},
      {R"("GET /x\\\\" - -)", "/x\\\\", "", "", "-", "-"},
  };
  Request r;
  std::string why;
  for (const C& c : cases) {
    SCOPED_TRACE(c.tail);
    // The request points into the line: keep it for the checks.
    const std::string line = kStamp + c.tail;
    ASSERT_TRUE(parseNcsaLine(line, r, why)) << why;
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url, c.url);
    EXPECT_EQ(r.query, c.query);
    EXPECT_EQ(r.protocol, c.protocol);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.bytesSent, c.bytes);
    // what the import stores of the line
    LogItem item;
    requestToItem(r, item);
    EXPECT_EQ(item.field[kUrl], c.url);
    EXPECT_EQ(item.field[kStatus], c.status);
  }
}

TEST(NcsaEscapes, StatusAndByteCountMustBeNumbers) {
  const std::pair<const char*, const char*> refused[] = {
      {R"("GET /a HTTP/1.0" abc 12)", "status is not a number: \"abc\""},
      {R"("GET /a HTTP/1.0" 200 12x)", "byte count is not a number: \"12x\""},
      {R"("GET /dir\" 404 196)", "request has no closing quote"},
  };
  Request r;
  std::string why;
  for (const auto& [tail, reason] : refused) {
    EXPECT_FALSE(parseNcsaLine(kStamp + tail, r, why)) << tail;
    EXPECT_EQ(why, reason);
  }
  EXPECT_TRUE(parseNcsaLine(kStamp + R"("GET /a HTTP/1.0" - -)", r, why)) << why;
  EXPECT_TRUE(parseNcsaLine(kStamp + R"("GET /a HTTP/1.0" 304)", r, why)) << why;
}

TEST(NcsaEscapes, WrittenRequestsReadBackFieldByField) {
  Request w;
  w.client = "10.0.0.1";
  w.user = "taro";
  w.year = 2026, w.month = 12, w.day = 1, w.hour = 7, w.minute = 5, w.second = 9;
  w.method = "GET";
  w.url = "/b\"x\\y.htm";
  w.query = "q=\"1\" 2\\";
  w.status = "200";
  w.bytesSent = "2000";
  std::string line;
  appendNcsaLine(line, w, "+0900");
  EXPECT_EQ(line, "10.0.0.1 - taro [01/Dec/2026:07:05:09 +0900] \"GET /b\\\"x\\\\y.htm?q=\\\"1\\\" 2\\\\ HTTP/1.0\" "
                  "200 2000\n");
  Request r;
  std::string why;
  ASSERT_TRUE(parseNcsaLine(std::string_view(line).substr(0, line.size() - 1), r, why)) << why;
  EXPECT_EQ(r.url, w.url);
  EXPECT_EQ(r.query, w.query);
  EXPECT_EQ(r.protocol, "HTTP/1.0");
  EXPECT_EQ(r.status, "200");
  EXPECT_EQ(r.bytesSent, "2000");
  EXPECT_EQ(r.zone, "+0900");
}
