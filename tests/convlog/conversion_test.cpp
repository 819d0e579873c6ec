// What a run does with several files, broken lines, missing files and changing layouts.

#include "convlog/file_pattern.h"
#include "convlog/options.h"
#include "convlog/output_name.h"
#include "tests/convlog/convlog_fixture.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>


using namespace convlog_test;

namespace {

// One well-formed IIS line, used as good input and repeated to build large files.
const QByteArray kGood =
    "192.168.1.5, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, /index.htm, -,\r\n";

// Shortens passing QString paths as runConvlog arguments.
std::string s(const QString& q) { return q.toStdString(); }

}  // namespace

TEST(ConvlogRun, BrokenLinesAreReportedWithFileAndLineAndLeftOut) {
  TestEnv env;
  const QString in = env.writeFile("IN051210.log", kGood + "not a log line\r\n\r\n" +
                                                       "10.0.0.1, -, 13/45/2005, 7:55:20, W3SVC1, WEB1, 1.2.3.4, 1, 2, 3, "
                                                       "200, 0, GET, /, -,\r\n" + kGood +
                                                       // NCSA cannot say where such a client or user ends
                                                       "10.0.0.1 x, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 1.2.3.4, 1, 2, "
                                                       "3, 200, 0, GET, /, -,\r\n"
                                                       "10.0.0.1, [b, 12/10/2005, 7:55:20, W3SVC1, WEB1, 1.2.3.4, 1, 2, "
                                                       "3, 200, 0, GET, /, -,\r\n");
  const Result r = runConvlog({"-ii", "-t", "ncsa", "-o", s(env.dir()), s(in)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(s(in) + ":2: date does not convert"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(s(in) + ":4: date does not convert: \"13/45/2005\""), std::string::npos) << r.err;
  // NCSA output separates fields with blanks, so a client holding a blank or a user starting with
  // "[" could not be read back and is refused.
  EXPECT_NE(r.err.find(s(in) + ":6: the client address holds a blank: \"10.0.0.1 x\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(s(in) + ":7: the user name starts with \"[\" or holds \" [\": \"[b\""), std::string::npos) << r.err;
  EXPECT_EQ(readLines(env.path("IN051210.log.ncsa")).size(), 2u);
  EXPECT_NE(r.out.find("2 lines written, 4 left out"), std::string::npos) << r.out;
}

TEST(ConvlogRun, UsageErrorsExitWithTwoAndWriteNothing) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"-t", "xml", "a.log"},
      {"-t"},
      {"-t", "ncsa:+9", "a.log"},
      {"-ii", "-ie", "a.log"},
      {"-n", "-d", "a.log"},
      {"-nm:abc", "a.log"},
      {"-z", "a.log"},
      {"-o"},
      {"-ii", "-t", "ncsa"},
  };
  // Each case is a usage error: exit 2, a "convlog: " message on standard error, and nothing on
  // standard output. The cases are no arguments, an unknown -t form, -t without a value, an offset
  // written as +9, two input kinds, -n with -d, a cache size that is not a number, an unknown
  // option, -o without a folder, and no input file.
  for (const auto& args : bad) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = runConvlog(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("convlog: "), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST(ConvlogRun, MissingInputsAndFoldersAreReportedAndLeaveNoOutput) {
  TestEnv env;
  const QString good = env.writeFile("IN051210.log", kGood);
  // a missing file among good ones: the others are still converted
  Result r = runConvlog({"-ii", "-t", "ncsa", s(env.path("IN051209.log")), s(good)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("IN051209.log: no such file"), std::string::npos) << r.err;
  EXPECT_TRUE(QFile::exists(env.path("IN051210.log.ncsa")));
  EXPECT_FALSE(QFile::exists(env.path("IN051209.log.ncsa")));

  // an output folder that is not there, or is a file
  r = runConvlog({"-ii", "-o", s(env.path("nowhere")), s(good)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("output folder does not exist"), std::string::npos);
  // An -o that names a file instead of a folder is refused the same way.
  r = runConvlog({"-ii", "-o", s(good), s(good)});
  EXPECT_EQ(r.status, 1);

  // a pattern that matches nothing
  r = runConvlog({"-ii", s(env.path("zz*.log"))});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no file matches"), std::string::npos);

  // an output that would overwrite its own input
  r = runConvlog({"-ii", "-t", "none", s(good)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("would replace the input"), std::string::npos);
  EXPECT_EQ(readText(good), kGood.toStdString());
}

TEST(ConvlogRun, ExistingOutputIsReplacedWholeAndNoWorkFileRemains) {
  TestEnv env;
  const QString in = env.writeFile("IN051210.log", kGood);
  env.writeFile("IN051210.log.ncsa", "old contents\n");
  const Result r = runConvlog({"-ii", "-t", "ncsa", s(in)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readLines(env.path("IN051210.log.ncsa")),
            std::vector<std::string>{"192.168.1.5 - - [10/Dec/2005:07:55:20 +0900] \"GET /index.htm HTTP/1.0\" 200 3223"});
  // Hidden files are counted too, so a dot-named work file left behind would make the count 3.
  EXPECT_EQ(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ConvlogRun, PatternsIgnoreLetterCaseAndConvertEachFileInTurn) {
  TestEnv env;
  env.writeFile("in051210.log", kGood);
  env.writeFile("IN051211.LOG", kGood);
  env.writeFile("ex051210.log", "#Fields: date time c-ip\r\n");
  QDir().mkpath(env.path("out"));
  // In*.log matches in051210.log and IN051211.LOG regardless of case but not ex051210.log. Each
  // output keeps its input's own letter case before the suffix.
  const Result r = runConvlog({"-ii", "-t", "ncsa", "-o", s(env.path("out")), s(env.path("In*.log"))});
  EXPECT_EQ(r.status, 0) << r.err;
  QStringList written = QDir(env.path("out")).entryList(QDir::Files);
  written.sort();
  EXPECT_EQ(written, (QStringList{"IN051211.LOG.ncsa", "in051210.log.ncsa"}));
  // the older set renames, keeping the case of the letters
  const Result old = runConvlog({"-t", "emwac", "-o", s(env.path("out")), s(env.path("in*"))});
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_TRUE(QFile::exists(env.path("out/hs051210.log")));
  EXPECT_TRUE(QFile::exists(env.path("out/HS051211.LOG")));

  struct M {
    const char* pattern;
    const char* name;
    bool match;
  };
  // * matches any run, even an empty one (in.log), and ? matches exactly one character, so six ?s
  // do not match the four digits of in0512. The whole name must match (a*b fails on "ab."). *.*
  // also matches a name without a dot, and brackets are plain characters.
  for (const M& m : {M{"in*.log", "IN051210.LOG", true}, M{"in*.log", "in.log", true}, M{"in??????.log", "in0512.log", false},
                     M{"*", "x", true}, M{"a*b*c", "aXbYbZc", true}, M{"a*b", "ab.", false}, M{"ex*.log", "in1.log", false},
                     M{"*.*", "readme", true}, M{"x[1].log", "x[1].log", true}}) {
    EXPECT_EQ(convlog::matchesPattern(m.pattern, m.name), m.match) << m.pattern << " " << m.name;
  }
}

TEST(ConvlogRun, OutputNamesOfOtherFormsOfName) {
  struct N {
    std::vector<std::string> args;
    const char* in;
    const char* out;
  };
  // -l0 names the output as the default does, and -d adds .dns after the format suffix. A name
  // with no extension still gets the suffix. With the older set, server.log, which has no IN
  // prefix, gets a .ncsa suffix, while in051210.log is renamed to nc051210.log.
  const std::vector<N> cases = {
      {{"-ii", "-t", "emwac"}, "IN051210.log", "IN051210.log.emwac"},
      {{"-ii", "-l0", "-t", "ncsa"}, "IN051210.log", "IN051210.log.ncsa"},
      {{"-ii", "-d", "-t", "ncsa"}, "access.log", "access.log.ncsa.dns"},
      {{"-ii", "-t", "ncsa"}, "IN051210", "IN051210.ncsa"},
      {{"-t", "ncsa"}, "server.log", "server.log.ncsa"},
      {{"-t", "none", "-n"}, "in051210.log", "nc051210.log"},
  };
  for (const N& c : cases) {
    auto args = c.args;
    // A file argument is added because a command line without one is a usage error.
    args.push_back("x");
    const convlog::Command cmd = convlog::parseCommandLine(args);
    ASSERT_EQ(cmd.kind, convlog::Command::Run);
    EXPECT_EQ(convlog::outputName(cmd.options, c.in), c.out);
  }
}

TEST(ConvlogRun, W3cFieldsMayChangeWithinAFile) {
  TestEnv env;
  // The second #Fields: line takes over for the lines after it, and the #Software: and #Date:
  // lines between do not disturb it. With no date field, the 00:15 request takes 2005-12-11 from
  // #Date:. The .250 fraction is dropped, and the request's cs-version replaces the default
  // HTTP/1.0.
  const QString in = env.writeFile(
      "EX051210.log",
      "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\r\n"
      "2005-12-10 23:30:00 192.168.1.5 GET /a.htm 200 100\r\n"
      "2005-12-10 23:31:00 192.168.1.5 GET /b.htm\r\n"  // too few values
      "#Software: restarted\r\n"
      "#Fields: time c-ip cs-username cs-method cs-uri-stem cs-uri-query sc-status sc-bytes cs-version\r\n"
      "#Date: 2005-12-11 00:00:00\r\n"
      "00:15:00.250 10.0.0.9 Taro GET /c.asp x=1 304 0 HTTP/1.1\r\n");
  Result r = runConvlog({"-ie", "-t", "ncsa", s(in)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(s(in) + ":3: has 5 values where #Fields: names 7"), std::string::npos) << r.err;
  EXPECT_EQ(readLines(env.path("EX051210.log.ncsa")),
            (std::vector<std::string>{"192.168.1.5 - - [10/Dec/2005:23:30:00 +0000] \"GET /a.htm HTTP/1.0\" 200 100",
                                      "10.0.0.9 - Taro [11/Dec/2005:00:15:00 +0000] \"GET /c.asp?x=1 HTTP/1.1\" 304 0"}));

  // an offset moves the UTC times into that zone, across midnight
  r = runConvlog({"-ie", "-t", "ncsa:+0900", s(in)});
  const auto lines = readLines(env.path("EX051210.log.ncsa"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "192.168.1.5 - - [11/Dec/2005:08:30:00 +0900] \"GET /a.htm HTTP/1.0\" 200 100");

  // a request before any #Fields: line
  const QString bare = env.writeFile("EX051211.log", "2005-12-10 23:30:00 192.168.1.5\r\n");
  // A request before any #Fields: line is reported by its line number.
  r = runConvlog({"-ie", "-t", "ncsa", s(bare)});
  EXPECT_NE(r.err.find(":1: no #Fields: line before this request"), std::string::npos) << r.err;
}

TEST(ConvlogRun, AWriteFailureKeepsTheOldOutputAndLeavesNoPartialFile) {
  TestEnv env;
  QByteArray big;
  // The output is large enough to pass the file size limit partway through the write.
  for (int i = 0; i < 20000; ++i) big += kGood;  // about 2 MiB of output: flushed before the end
  const QString in = env.writeFile("IN051210.log", big);
  env.writeFile("IN051210.log.ncsa", "old contents\n");
  const QByteArray before = fullDisk::checksum(env.path("IN051210.log.ncsa"));
  // The program itself, with a file size limit standing in for a full disk.
  QProcess p;
  // The limit is applied in the child process only, so the test itself can still write and check
  // files.
  p.setChildProcessModifier(fullDisk::limitTo(100000));
  // The built program is started directly so the limit can be set on its QProcess. The run must
  // end normally with status 1, keep the old output byte for byte, print no summary, and leave
  // only the input and the old output.
  p.start(QStringLiteral(TAVRIN_BINARY_DIR "/convlog"), {"-ii", "-t", "ncsa", in});
  ASSERT_TRUE(p.waitForFinished(60000));
  const std::string err = p.readAllStandardError().toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_NE(err.find("IN051210.log.ncsa: cannot be written"), std::string::npos) << err;
  EXPECT_EQ(p.readAllStandardOutput(), QByteArray());  // no "lines written" for it
  EXPECT_EQ(fullDisk::checksum(env.path("IN051210.log.ncsa")), before);
  EXPECT_EQ(QDir(env.dir()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ConvlogRun, OptionSetsNameInputLookupAndCache) {
  using convlog::InputFormat;
  using convlog::OutputFormat;
  struct O {
    std::vector<std::string> args;
    InputFormat in;
    OutputFormat out;
    bool lookup;
    int cache;
    bool newer;
  };
  // Without -ii, -in or -ie the older set is read. -t none takes IIS input with -nm and NCSA input
  // with -dm, -t emwac takes IIS, and -d alone reads and writes NCSA. The cache size defaults to
  // 20000, and -nm: or -dm: set it and turn lookup on. In the newer set -dm:7 sets only the cache,
  // since -ii fixes the input. Option letters and -t values are read regardless of case (-IN,
  // NONE).
  const std::vector<O> cases = {
      {{"-t", "none", "-nm:500"}, InputFormat::Iis, OutputFormat::None, true, 500, false},
      {{"-t", "none", "-dm:20000"}, InputFormat::Ncsa, OutputFormat::None, true, 20000, false},
      {{"-t", "emwac"}, InputFormat::Iis, OutputFormat::Emwac, false, 20000, false},
      {{"-d"}, InputFormat::Ncsa, OutputFormat::Ncsa, true, 20000, false},
      {{"-ie", "-d", "-t", "NONE"}, InputFormat::W3c, OutputFormat::None, true, 20000, true},
      {{"-ii", "-dm:7"}, InputFormat::Iis, OutputFormat::Ncsa, true, 7, true},
      {{"-IN"}, InputFormat::Ncsa, OutputFormat::Ncsa, false, 20000, true},
  };
  for (const O& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto args = c.args;
    args.push_back("f.log");
    const convlog::Command cmd = convlog::parseCommandLine(args);
    ASSERT_EQ(cmd.kind, convlog::Command::Run) << cmd.error;
    EXPECT_EQ(cmd.options.input, c.in);
    EXPECT_EQ(cmd.options.output, c.out);
    EXPECT_EQ(cmd.options.lookup, c.lookup);
    EXPECT_EQ(cmd.options.cacheSize, c.cache);
    EXPECT_EQ(cmd.options.newGeneration, c.newer);
    EXPECT_EQ(cmd.options.files, std::vector<std::string>{"f.log"});
  }
}
