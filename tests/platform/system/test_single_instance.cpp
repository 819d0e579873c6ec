#include "platform/system/single_instance.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSysInfo>

#include <csignal>

TEST(SingleInstanceLockTest, LockOfDeadProcessIsTakenOver) {
  TestEnv env;
  const int deadPid = 3999999;
  if (::kill(deadPid, 0) == 0) GTEST_SKIP() << "the chosen process id is alive";

  SingleInstance probe("Tavrin");
  QFile f(probe.lockPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::number(deadPid) + "\nTavrin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  f.close();

  EXPECT_TRUE(probe.acquire());
}

TEST(SingleInstanceLockTest, FallsBackToCacheWithoutRuntimeFolder) {
  TestEnv env;
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(SingleInstance::lockFolder("Tavrin"), env.path("cache/Tavrin/"));
}
