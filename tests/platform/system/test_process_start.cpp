#include "platform/system/process_start.h"

#include "tests/support/test_env.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kScript = QStringLiteral("echo out \"$1\"; echo err >&2");

}  // namespace

TEST(ProcessStart, OutputAndErrorsGoToTheFileAndTheEndIsReported) {
  TestEnv env;
  sys::ProcessStarter& s = sys::processStarter();
  const QString out = env.writeFile("out.txt", "old text that is replaced\n");
  bool done = false;
  const sys::StartResult r = s.startToFile("sh", {"-c", kScript, "sh", "a b"}, out, [&] { done = true; });
  ASSERT_TRUE(r.started) << r.error.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
  EXPECT_EQ(readAll(out), "out a b\nerr\n");
}

TEST(ProcessStart, ADetachedRunWritesItsFileByItself) {
  TestEnv env;
  const QString out = env.path("detached.txt");
  const sys::StartResult r = sys::processStarter().startToFile("sh", {"-c", kScript, "sh", "x"}, out);
  ASSERT_TRUE(r.started) << r.error.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return readAll(out) == "out x\nerr\n"; }, 10000));
}

TEST(ProcessStart, FailuresToStartAreReported) {
  TestEnv env;
  sys::ProcessStarter& s = sys::processStarter();
  EXPECT_TRUE(s.findProgram("tavrin-no-such-program").isEmpty());
  EXPECT_FALSE(s.findProgram("sh").isEmpty());
  for (bool waited : {false, true}) {
    const std::function<void()> done = waited ? std::function<void()>([] {}) : std::function<void()>();
    sys::StartResult r = s.startToFile("tavrin-no-such-program", {}, env.path("a.txt"), done);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.isEmpty());
    r = s.startToFile("sh", {"-c", "true"}, env.path("no/such/folder/a.txt"), done);
    EXPECT_FALSE(r.started) << waited;
  }
  EXPECT_FALSE(s.startDetached("tavrin-no-such-program", {}).started);
}
