// The real program, the real convlog and the real clock: a daily run a few seconds ahead.

#include "converter/conv_settings.h"

#include "common/settings_store.h"
#include "tests/support/conv_machine.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts the real pellimor program with a stored daily setting whose run time is six seconds
// ahead, then checks that it records one convlog run of yesterday's IIS log and writes one output
// file.
TEST(Pellimor, ConvertsYesterdaysLogAtTheSetTime) {
  TestEnv env;
  MachineRegistry reg(env.path("machine.ini"));
  QDir().mkpath(env.path("Logs"));
  reg.setIis("6", QStringLiteral(TAVRIN_BINARY_DIR), env.path("Logs"));

  // Far enough ahead for the program to start; the day is the one the run falls on.
  const QDateTime runAt = QDateTime::currentDateTime().addSecs(6);
  // Yesterday comes from runAt's date rather than today's, so a start just before midnight still
  // names the file the run looks for; runAt 2006-01-01 00:00:03 gives "051231".
  const QString yesterday = runAt.date().addDays(-1).toString("yyMMdd");
  env.writeFile("Logs/IN" + yesterday + ".log",
                "192.168.1.5, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, "
                "/index.htm, -,\r\n");
  QDir().mkpath(env.path("Logs/convlog"));
  {
    conv::ConvSettings s;
    s.convtyp = 3;
    s.loglocate = env.path("Logs");
    s.convlocate = env.path("Logs/convlog");
    s.convtimtp = 1;
    s.convtime = runAt.time();
    s.exelocate = QStringLiteral(TAVRIN_BINARY_DIR);
    ASSERT_TRUE(conv::writeConvSettings(*conv::openConverterStore(), s));
  }

  QProcess p;
  QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the GUI program run without a display, and XDG_STATE_HOME moves
  // its state folder into the test folder, which is where runLog is looked for below.
  pe.insert("QT_QPA_PLATFORM", "offscreen");
  pe.insert("XDG_STATE_HOME", env.path("state"));
  p.setProcessEnvironment(pe);
  p.start(QStringLiteral(TAVRIN_BINARY_DIR "/pellimor"), {});
  ASSERT_TRUE(p.waitForStarted(5000));

  const QString runLog = env.path("state/Tavrin Convert/runs.log");
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000 && !QFile::exists(runLog) && p.state() == QProcess::Running) QThread::msleep(100);
  EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
  p.terminate();
  p.waitForFinished(5000);

  QFile log(runLog);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no run was recorded";
  const QByteArray line = log.readAll();
  EXPECT_TRUE(line.contains("IN" + yesterday.toLatin1() + ".log")) << line.toStdString();
  EXPECT_TRUE(line.contains("\texit 0")) << line.toStdString();
  // Exactly one converted file, so the run happened once and produced output.
  EXPECT_EQ(QDir(env.path("Logs/convlog")).entryList(QDir::Files).size(), 1);
}

}  // namespace
