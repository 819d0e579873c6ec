// The converter's NCSA conversion run through the real convlog on a log dated as the
// server writes its dates today: month/day/year with a two-digit year.

#include "converter/convlog_runner.h"
#include "converter/conv_types.h"

#include "tests/converter/run_to_end.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ConvlogDates, TheNcsaConversionKeepsTheServersDates) {
  TestEnv env;
  conv::setZoneText("+0900");
  env.writeFile("logs/IN261201.log",
                "192.168.1.5, -, 12/1/26, 0:49:54, W3SVC1, WEB1, 192.168.1.2, 66, 356, 6196, 200, 0, GET, /a.htm, -,\r\n"
                "192.168.1.5, -, 11/12/10, 23:59:59, W3SVC1, WEB1, 192.168.1.2, 66, 356, 6196, 200, 0, GET, /b.htm, -,\r\n"
                "192.168.1.5, -, 12/1/2026, 1:00:00, W3SVC1, WEB1, 192.168.1.2, 66, 356, 6196, 200, 0, GET, /c.htm, -,\r\n");
  const QString out = env.path("logs/convlog");
  ASSERT_TRUE(QDir().mkpath(out));
  conv::ConvlogRunner runner(QStringLiteral(TAVRIN_BINARY_DIR), conv::RunLog(env.path("runs.log")));

  // IIS log to NCSA without lookup, as the settings window's type 3 of the newer kind runs it
  const conv::RunResult r = runToEnd(runner, conv::KindIis4, 3, out, env.path("logs/IN261201.log"));
  EXPECT_TRUE(r.ok()) << r.outcomeText().toStdString() << " " << r.outcome.errorOutput.toStdString();
  EXPECT_TRUE(r.command.text.contains(" -ii -l1 -t ncsa ")) << r.command.text.toStdString();
  // the name as the type's label shows it: INyymmdd.log --> INmmddyy.log.ncsa
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"IN120126.log.ncsa"});
  QFile f(out + QStringLiteral("/IN120126.log.ncsa"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  // (the offset is this machine's, as the type names none)
  EXPECT_TRUE(lines[0].contains("[01/Dec/2026:00:49:54 ") && lines[0].contains("\"GET /a.htm")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("[12/Nov/2010:23:59:59 ") && lines[1].contains("\"GET /b.htm")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains("[01/Dec/2026:01:00:00 ") && lines[2].contains("\"GET /c.htm")) << lines[2].toStdString();
}

}  // namespace
