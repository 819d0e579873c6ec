#include "converter/run_log.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A failed append says so and names the file; the next one that goes through clears it.
TEST(RunLog, AFailedAppendIsToldAndNamesTheFile) {
  TestEnv env;
  const QString path = env.path("state/runs.log");
  conv::RunLog log(path);
  ASSERT_TRUE(QDir().mkpath(path + "/in the way"));
  EXPECT_FALSE(log.append(QDateTime::currentDateTime(), "convlog a", "exit 0", {}));
  EXPECT_TRUE(log.errorText().contains(path)) << log.errorText().toStdString();

  ASSERT_TRUE(QDir(path).removeRecursively());
  EXPECT_TRUE(log.append(QDateTime::currentDateTime(), "convlog a", "exit 0", {}));
  EXPECT_TRUE(log.errorText().isEmpty());

  // A folder that cannot be made: a file stands where it goes.
  env.writeFile("blocked", "x");
  conv::RunLog nowhere(env.path("blocked/runs.log"));
  EXPECT_FALSE(nowhere.append(QDateTime::currentDateTime(), "convlog a", "exit 0", {}));
  EXPECT_FALSE(nowhere.errorText().isEmpty());
}

}  // namespace
