#include "platform/system/process_start.h"

#include "tests/support/test_env.h"

#include <QFile>
#include <QTest>
#include <optional>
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

TEST(ProcessStart, AWatchedRunReportsItsOutputAndHowItEnded) {
  TestEnv env;
  const struct {
    const char* script;
    sys::ProcessOutcome::Kind kind;
    int exitCode;
    QByteArray errorOutput;
  } cases[] = {
      {"echo out; echo err >&2; exit 3", sys::ProcessOutcome::Exited, 3, "err\n"},
      {"echo out; kill -9 $$", sys::ProcessOutcome::Crashed, -1, ""},
  };
  for (const auto& c : cases) {
    QByteArray output;
    bool started = false;
    std::optional<sys::ProcessOutcome> end;
    sys::processStarter().startWatched("sh", {"-c", QString::fromUtf8(c.script)},
                                       {[&] { started = true; }, [&](const QByteArray& b) { output += b; },
                                        [&](const sys::ProcessOutcome& o) { end = o; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 10000)) << c.script;
    EXPECT_TRUE(started);
    EXPECT_EQ(end->kind, c.kind) << c.script;
    if (c.kind == sys::ProcessOutcome::Exited) {
      EXPECT_EQ(end->exitCode, c.exitCode);
    }
    EXPECT_EQ(end->errorOutput, c.errorOutput) << c.script;
    EXPECT_EQ(output, "out\n") << c.script;
  }

  // A program that cannot start is told apart from one that ran and failed.
  std::optional<sys::ProcessOutcome> end;
  sys::processStarter().startWatched("tavrin-no-such-program", {}, {{}, {}, [&](const sys::ProcessOutcome& o) { end = o; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 10000));
  EXPECT_EQ(end->kind, sys::ProcessOutcome::FailedToStart);
  EXPECT_FALSE(end->error.isEmpty());
}
