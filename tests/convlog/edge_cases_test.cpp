// Dates as servers write them, escapes in NCSA requests, counts that are not numbers,
// an output that is the input under another name, and files that yield no request.

#include "tests/convlog/convlog_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace convlog_test;

namespace {

std::string s(const QString& q) { return q.toStdString(); }

QByteArray iisLine(const char* date, const char* url = "/index.htm", const char* query = "-",
                   const char* counts = "4502, 163, 3223, 200") {
  return QByteArray("192.168.1.5, -, ") + date + ", 7:55:20, W3SVC1, WEB1, 192.168.1.2, " + counts + ", 0, GET, " +
         url + ", " + query + ",\r\n";
}

}  // namespace

TEST(ConvlogEdges, IisDatesAreReadMonthDayYearWhateverLSays) {
  TestEnv env;
  const QString in = env.writeFile("IN261201.log", iisLine("12/1/26") + iisLine("11/12/10") + iisLine("12/1/2026") +
                                                       iisLine("2026-12-01"));
  const std::vector<std::string> stamps = {"[01/Dec/2026:07:55:20 +0900]", "[12/Nov/2010:07:55:20 +0900]",
                                           "[01/Dec/2026:07:55:20 +0900]", "[01/Dec/2026:07:55:20 +0900]"};
  struct C {
    const char* option;  // nullptr: none
    const char* output;
  };
  for (const C& c : {C{nullptr, "IN261201.log.ncsa"}, C{"-l0", "IN261201.log.ncsa"}, C{"-l1", "IN120126.log.ncsa"},
                     C{"-l2", "IN011226.log.ncsa"}}) {
    SCOPED_TRACE(c.option ? c.option : "no -l");
    std::vector<std::string> args = {"-ii", "-t", "ncsa"};
    if (c.option) args.push_back(c.option);
    args.push_back(s(in));
    const Result r = runConvlog(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = readLines(env.path(c.output));
    ASSERT_EQ(lines.size(), stamps.size()) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(stamps[i]), std::string::npos) << lines[i];
    QFile::remove(env.path(c.output));
  }
  // a date the import cannot read is left out, not read in another order
  const QString dmy = env.writeFile("IN261202.log", iisLine("25/12/2026"));
  const Result r = runConvlog({"-ii", "-l2", "-t", "ncsa", s(dmy)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":1: date does not convert: \"25/12/2026\""), std::string::npos) << r.err;
}

TEST(ConvlogEdges, EscapesInNcsaRequestsSurviveEveryConversion) {
  TestEnv env;
  // The request ends in an escaped backslash; the referrer after it is not part of it.
  const QString nc = env.writeFile(
      "NC051210.log",
      "192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /dir\\\\\" 404 196 \"http://ref.example/\" \"Agent\"\r\n");
  struct C {
    const char* format;
    const char* output;
    const char* line;
  };
  for (const C& c : {C{"ncsa", "NC051210.log.ncsa",
                       "192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /dir\\\\ HTTP/1.0\" 404 196"},
                     C{"emwac", "NC051210.log.emwac", "2005-12-10 07:55:20 - 192.168.1.5 - GET /dir\\ - HTTP/1.0 404 196 - -"}}) {
    SCOPED_TRACE(c.format);
    const Result r = runConvlog({"-in", "-t", c.format, s(nc)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readLines(env.path(c.output)), std::vector<std::string>{c.line});
  }

  // Quotes and backslashes of an IIS request are escaped in NCSA and read back as they were.
  env.writeFile("IN051210.log", iisLine("12/10/2005", "/b\"x\\y.htm", "q=\"1\" 2"));
  QDir().mkpath(env.path("back"));
  Result r = runConvlog({"-ii", "-t", "ncsa", s(env.path("IN051210.log"))});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string written =
      "192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /b\\\"x\\\\y.htm?q=\\\"1\\\" 2 HTTP/1.0\" 200 3223";
  EXPECT_EQ(readLines(env.path("IN051210.log.ncsa")), std::vector<std::string>{written});
  r = runConvlog({"-in", "-t", "emwac", "-o", s(env.path("back")), s(env.path("IN051210.log.ncsa"))});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readLines(env.path("back/IN051210.log.ncsa.emwac")),
            std::vector<std::string>{"2005-12-10 07:55:20 - 192.168.1.5 - GET /b\"x\\y.htm q=\"1\"%202 HTTP/1.0 200 3223 - -"});
}

TEST(ConvlogEdges, CountsThatAreNotNumbersAreLeftOutAsTheImportDoes) {
  TestEnv env;
  const QString nc = env.writeFile("NC051210.log",
                                   "10.0.0.1 - - [10/Dec/2005:07:55:20 +0900] \"GET /a HTTP/1.0\" abc 12\r\n"
                                   "10.0.0.1 - - [10/Dec/2005:07:55:21 +0900] \"GET /a HTTP/1.0\" 200 12x\r\n"
                                   "10.0.0.1 - - [10/Dec/2005:07:55:22 +0900] \"GET /a HTTP/1.0\" 304 -\r\n");
  const QString in = env.writeFile("IN051210.log", iisLine("12/10/2005", "/a", "-", "1, 2, 12x, 200") +
                                                       iisLine("12/10/2005", "/a", "-", "1, 2, 3, abc") +
                                                       iisLine("12/10/2005", "/a", "-", "1, 2, 3, 200"));
  const QString ex = env.writeFile("EX051210.log",
                                   "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\r\n"
                                   "2005-12-10 07:55:20 10.0.0.1 GET /a 200 12x\r\n"
                                   "2005-12-10 07:55:21 10.0.0.1 GET /a abc 12\r\n"
                                   "2005-12-10 07:55:22 10.0.0.1 GET /a 200 -\r\n");
  struct C {
    std::vector<std::string> args;
    QString input;
    std::vector<std::string> reasons;
    std::string out;  // what the summary says
  };
  const std::vector<C> cases = {
      {{"-in", "-t", "ncsa"}, nc, {":1: status is not a number: \"abc\"", ":2: byte count is not a number: \"12x\""}, "1 lines written, 2 left out"},
      {{"-in", "-t", "emwac"}, nc, {":1: status is not a number", ":2: byte count is not a number"}, "1 lines written, 2 left out"},
      {{"-in", "-t", "none", "-d"}, nc, {":1: status is not a number", ":2: byte count is not a number"}, "1 lines written, 2 left out"},
      {{"-ii", "-t", "ncsa"}, in, {":1: byte count is not a number: \"12x\"", ":2: status is not a number: \"abc\""}, "1 lines written, 2 left out"},
      // the import stores an IIS status as text, but takes byte counts only as numbers
      {{"-ii", "-t", "none", "-d"}, in, {":1: byte count is not a number"}, "2 lines written, 1 left out"},
      {{"-ie", "-t", "ncsa"}, ex, {":2: byte count is not a number: \"12x\"", ":3: status is not a number"}, "1 lines written, 2 left out"},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto args = c.args;
    args.push_back(s(c.input));
    const Result r = runConvlog(args);
    EXPECT_EQ(r.status, 1);
    for (const std::string& reason : c.reasons) EXPECT_NE(r.err.find(s(c.input) + reason), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
}

TEST(ConvlogEdges, AnOutputThatIsTheInputByAnotherNameIsRefused) {
  TestEnv env;
  const QByteArray text = iisLine("12/10/2005");
  const QString in = env.writeFile("logs/IN051210.log", text);
  ASSERT_TRUE(QFile::link(env.path("logs"), env.path("alias")));
  ASSERT_TRUE(QDir().mkpath(env.path("other")));
  ASSERT_EQ(::link(in.toLocal8Bit().constData(), env.path("other/IN051210.log").toLocal8Bit().constData()), 0);
  ASSERT_TRUE(QDir().mkpath(env.path("links")));
  ASSERT_TRUE(QFile::link(in, env.path("links/IN051210.log")));

  struct C {
    std::string outDir;
    std::string input;
  };
  for (const C& c : {C{s(env.path("alias")), s(in)},   // a link to the input's folder
                     C{s(env.path("other")), s(in)},   // a hard link to the input there
                     C{s(env.path("links")), s(in)},   // a symbolic link to the input there
                     C{s(env.path("logs")), s(env.path("alias/IN051210.log"))}}) {  // the input by the link
    SCOPED_TRACE(c.outDir + " " + c.input);
    const Result r = runConvlog({"-ii", "-t", "none", "-o", c.outDir, c.input});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the output would replace the input"), std::string::npos) << r.err;
  }
  EXPECT_EQ(readText(in), text.toStdString());
  EXPECT_EQ(QDir(env.path("logs")).entryList(QDir::Files | QDir::Hidden), QStringList{"IN051210.log"});
}

TEST(ConvlogEdges, AFileThatYieldsNoRequestWritesNothing) {
  TestEnv env;
  env.writeFile("out/EX051210.log.ncsa", "older\n");
  struct C {
    const char* name;
    QByteArray text;
    std::vector<std::string> args;
    int status;
  };
  const std::vector<C> cases = {
      {"EX051210.log", "#Software: x\r\n2005-12-10 07:55:20 10.0.0.1 GET /a 200 1\r\n", {"-ie", "-t", "ncsa"}, 1},
      {"EX051211.log", "#Software: x\r\n2005-12-10 07:55:20 10.0.0.1 GET /a 200 1\r\n", {"-ie", "-d", "-t", "none"}, 1},
      {"EX051212.log", "#Software: x\r\n#Fields: date time c-ip\r\n", {"-ie", "-t", "ncsa"}, 0},
      {"IN051210.log", "", {"-ii", "-t", "ncsa"}, 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = env.writeFile(c.name, c.text);
    auto args = c.args;
    args.insert(args.end(), {"-o", s(env.path("out")), s(in)});
    const Result r = runConvlog(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(s(in) + ": no request converted, nothing written"), std::string::npos) << r.out;
  }
  // nothing new, and an older output of the same name is left as it was
  EXPECT_EQ(QDir(env.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"EX051210.log.ncsa"});
  EXPECT_EQ(readText(env.path("out/EX051210.log.ncsa")), "older\n");
}
