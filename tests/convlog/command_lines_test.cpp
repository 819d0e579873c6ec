// Every command line that the converter builds, run on one small file of each kind.

#include "tests/convlog/convlog_fixture.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace convlog_test;

namespace {

// One day of each input kind. The IIS file holds a user with a blank, parameters with
// commas, a query of "-" and a code-page-932 URL (日本.htm).
const QByteArray kIis =
    "192.168.1.5, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, /index.htm, -,\r\n"
    "10.0.0.9, CORP\\Taro Yamada, 12/10/05, 23:59:59, W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, 404, 2, POST, "
    "/\x93\xfa\x96\x7b.htm, q=1,r=2,\r\n";
// The same two requests in common log form. The second has a user and a query joined to the URL
// with "?".
const QByteArray kNcsa =
    "192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223\r\n"
    "10.0.0.9 - Taro [10/Dec/2005:23:59:59 +0900] \"POST /a.cgi?q=1 HTTP/1.1\" 404 30\r\n";
// Header lines and then the two requests in #Fields order. With -t none the header lines are
// copied through unchanged, as the last case shows.
const QByteArray kW3c =
    "#Software: test server\r\n#Version: 1.0\r\n#Date: 2005-12-10 00:00:00\r\n"
    "#Fields: date time c-ip cs-username cs-method cs-uri-stem cs-uri-query sc-status sc-bytes\r\n"
    "2005-12-10 07:55:20 192.168.1.5 - GET /index.htm - 200 3223\r\n"
    "2005-12-10 23:59:59 10.0.0.9 Taro POST /a.cgi q=1 404 30\r\n";

// One converter command line, the input file it names, and the single file and lines it must
// produce.
struct Case {
  const char* options;  // exactly as the converter writes them
  const char* input;
  const char* output;
  std::vector<std::string> lines;  // the request lines written
};

// The IIS lines without their client field, so each case can put either the looked-up host name or
// the kept address in front.
const std::string kIisLine2Rest =
    ", CORP\\Taro Yamada, 12/10/05, 23:59:59, W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, 404, 2, POST, "
    "/\x93\xfa\x96\x7b.htm, q=1,r=2,";
const std::string kIisLine1Rest =
    ", -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, /index.htm, -,";

const std::vector<Case> kCases = {
    // the older option set
    {" -t none -nm:20000 ", "IN051210.log", "NC051210.log", {"www1.example.jp" + kIisLine1Rest, "10.0.0.9" + kIisLine2Rest}},
    {" -t none -dm:20000 ", "NC051210.log", "NCSA121005.log",
     {"www1.example.jp - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - Taro [10/Dec/2005:23:59:59 +0900] \"POST /a.cgi?q=1 HTTP/1.1\" 404 30"}},
    {" -t ncsa:+0900 -nm:20000 ", "IN051210.log", "NCSA051210.log",
     {"www1.example.jp - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - CORP\\Taro Yamada [10/Dec/2005:23:59:59 +0900] \"POST /\x93\xfa\x96\x7b.htm?q=1,r=2 HTTP/1.0\" 404 30"}},
    {" -t ncsa:-0500 ", "IN051210.log", "NCSA051210.log",
     {"192.168.1.5 - - [10/Dec/2005:07:55:20 -0500] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - CORP\\Taro Yamada [10/Dec/2005:23:59:59 -0500] \"POST /\x93\xfa\x96\x7b.htm?q=1,r=2 HTTP/1.0\" 404 30"}},
    {" -t emwac -nm:20000 ", "IN051210.log", "HS051210.log",
     {"2005-12-10 07:55:20 WEB1 www1.example.jp - GET /index.htm - HTTP/1.0 200 3223 163 4502",
      "2005-12-10 23:59:59 WEB1 10.0.0.9 CORP\\Taro%20Yamada POST /\x93\xfa\x96\x7b.htm q=1,r=2 HTTP/1.0 404 30 20 10"}},
    {" -t emwac ", "IN051210.log", "HS051210.log",
     {"2005-12-10 07:55:20 WEB1 192.168.1.5 - GET /index.htm - HTTP/1.0 200 3223 163 4502",
      "2005-12-10 23:59:59 WEB1 10.0.0.9 CORP\\Taro%20Yamada POST /\x93\xfa\x96\x7b.htm q=1,r=2 HTTP/1.0 404 30 20 10"}},
    // the newer option set
    {" -ii -d -t none ", "IN051210.log", "IN051210.log.dns", {"www1.example.jp" + kIisLine1Rest, "10.0.0.9" + kIisLine2Rest}},
    {" -in -d -t none ", "NC051210.log", "NC051210.log.dns",
     {"www1.example.jp - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - Taro [10/Dec/2005:23:59:59 +0900] \"POST /a.cgi?q=1 HTTP/1.1\" 404 30"}},
    {" -ii -d -l1 -t ncsa ", "IN051210.log", "IN121005.log.ncsa.dns",
     {"www1.example.jp - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223",
      // -l1 orders the output name only: 12/10/05 is read month/day/year, as the import does
      "10.0.0.9 - CORP\\Taro Yamada [10/Dec/2005:23:59:59 +0900] \"POST /\x93\xfa\x96\x7b.htm?q=1,r=2 HTTP/1.0\" 404 30"}},
    {" -ii -l1 -t ncsa ", "IN051210.log", "IN121005.log.ncsa",
     {"192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - CORP\\Taro Yamada [10/Dec/2005:23:59:59 +0900] \"POST /\x93\xfa\x96\x7b.htm?q=1,r=2 HTTP/1.0\" 404 30"}},
    {" -ie -d -t ncsa ", "EX051210.log", "EX051210.log.ncsa.dns",
     {"www1.example.jp - - [10/Dec/2005:07:55:20 +0000] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - Taro [10/Dec/2005:23:59:59 +0000] \"POST /a.cgi?q=1 HTTP/1.0\" 404 30"}},
    {" -ie -t ncsa ", "EX051210.log", "EX051210.log.ncsa",
     {"192.168.1.5 - - [10/Dec/2005:07:55:20 +0000] \"GET /index.htm HTTP/1.0\" 200 3223",
      "10.0.0.9 - Taro [10/Dec/2005:23:59:59 +0000] \"POST /a.cgi?q=1 HTTP/1.0\" 404 30"}},
    {" -ie -d -t none ", "EX051210.log", "EX051210.log.dns",
     {"#Software: test server", "#Version: 1.0", "#Date: 2005-12-10 00:00:00",
      "#Fields: date time c-ip cs-username cs-method cs-uri-stem cs-uri-query sc-status sc-bytes",
      "2005-12-10 07:55:20 www1.example.jp - GET /index.htm - 200 3223",
      "2005-12-10 23:59:59 10.0.0.9 Taro POST /a.cgi q=1 404 30"}},
};

}  // namespace

// Each case gets a fresh folder holding all three inputs, so a single file in convlog/ shows the
// options picked both the right input and the right output name. -o and the input path follow the
// options.
TEST(ConvlogCommandLines, EveryConverterLineWritesTheLabelledFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    TestEnv env;
    env.writeFile("IN051210.log", kIis);
    env.writeFile("NC051210.log", kNcsa);
    env.writeFile("EX051210.log", kW3c);
    QDir().mkpath(env.path("convlog"));
    std::vector<std::string> args = words(c.options);
    args.push_back("-o");
    args.push_back(env.path("convlog").toStdString());
    args.push_back(env.path(c.input).toStdString());

    const Result r = runConvlog(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // A clean run, lookups included, prints nothing on standard error.
    EXPECT_EQ(r.err, "");
    const QStringList written = QDir(env.path("convlog")).entryList(QDir::Files);
    // Exactly one file is written: no work file or second output is left.
    EXPECT_EQ(written, QStringList{QString::fromLatin1(c.output)});
    EXPECT_EQ(readLines(env.path("convlog/") + c.output), c.lines);
  }
}

TEST(ConvlogCommandLines, VersionLineCarriesTheProductVersion) {
  const Result r = runConvlog({"--version"});
  EXPECT_EQ(r.status, 0);
  // Only the first line is compared. If there were no newline, find would give npos and the whole
  // output would be compared. The converter's probe reads 6 from this line.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("convlog 6.0 (Tavrin ") + TAVRIN_VERSION + ")");
  const Result h = runConvlog({"--help"});
  EXPECT_EQ(h.status, 0);
  // The help defines both output forms field by field.
  EXPECT_NE(h.out.find("date time server client user method url query protocol status bytes-sent"), std::string::npos);
  EXPECT_NE(h.out.find("[dd/Mon/yyyy:HH:MM:SS +HHMM]"), std::string::npos);
}
