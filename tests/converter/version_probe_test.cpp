#include "converter/version_check.h"
#include "tests/converter/probe_now.h"
#include "tests/support/conv_machine.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether the process `pid` still runs (a zombie left for reaping counts as ended).
bool running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) != "Z";
}

}  // namespace

// A convlog that never answers is given up on after the time allowed, and ended: it does
// not run on unwatched after the probe has returned.
TEST(Verchk, AProgramGivenUpOnIsEnded) {
  TestEnv env;
  const QString dir = env.path("hangs");
  QDir().mkpath(dir);
  const QString exe = dir + QStringLiteral("/convlog");
  const QString pidFile = dir + QStringLiteral("/pid");
  QFile f(exe);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);

  EXPECT_EQ(probeNow(exe, 300), 0);
  QFile pid(pidFile);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pid.exists(); }));
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  const qint64 id = pid.readAll().trimmed().toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(id); }, 5000)) << "convlog " << id << " still runs";
}
