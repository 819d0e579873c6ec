/*
 * Tests for ConvlogRunner, RunLog and ConvSettings. While a RecordingStarter is alive, started
 * processes are recorded and each one ends only when the test calls watch.done, except in
 * EndToEndWithConvlog, which runs the real convlog. Results come back through the callback passed
 * to start or runWorkList. Each ended run appends one tab-separated line to the run log, and
 * logLines reads those lines back. The tests also cover trimming the run log, settings defaults
 * and their stored form, running a work list one path at a time, and a runner destroyed while a
 * run is still going.
 */
#include "converter/conv_settings.h"
#include "converter/convlog_runner.h"
#include "converter/manual_work.h"

#include "common/settings_store.h"
#include "tests/converter/run_to_end.h"
#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives no lines if the file cannot be opened; empty parts are skipped, so the trailing newline
// adds no line.
QStringList logLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(Runner, OutcomesReachTheRunLog) {
  TestEnv env;
  RecordingStarter starter;
  // The zone text set here appears in the command as "ncsa:+0900".
  conv::setZoneText("+0900");
  conv::ConvlogRunner runner("/opt/tavrin", conv::RunLog(env.path("state/runs.log")));
  QList<conv::RunResult> results;
  const auto keep = [&](const conv::RunResult& r) { results << r; };

  // Ends later, with an exit status and some error output.
  runner.start(conv::KindIis3, 3, "/logs/out", "/logs/IN051231.log", keep);
  EXPECT_TRUE(runner.isRunning());
  ASSERT_EQ(starter.started().size(), 1);
  // The multi-line error output is stored in the run log as its non-empty lines joined by " / ",
  // with the blank line dropped, as the fourth field shows below.
  starter.started()[0].watch.done(
      {sys::ProcessOutcome::Exited, 1, {}, "reading\nline 3 left out\n\ncannot open /logs/IN051231.log\n"});
  EXPECT_FALSE(runner.isRunning());
  ASSERT_EQ(results.size(), 1);
  const conv::RunResult failed = results[0];
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.command.text, "/opt/tavrin/convlog -t ncsa:+0900 -o /logs/out /logs/IN051231.log");
  EXPECT_TRUE(failed.statusText().contains("IN051231.log")) << failed.statusText().toStdString();

  // Could not start at all: told apart from a program that ran.
  starter.failNext("No such file or directory");
  runner.start(conv::KindIis4, 0, "/logs/out", "/logs/IN051231.log", keep);
  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results[1].outcome.kind, sys::ProcessOutcome::FailedToStart);
  EXPECT_TRUE(results[1].statusText().contains("No such file or directory"));

  // From here on, watched runs end at once with exit 0, so the third result is also in straight
  // after start.
  starter.endWatchedWith(sys::ProcessOutcome{sys::ProcessOutcome::Exited, 0, {}, {}});
  runner.start(conv::KindIis4, 4, "/logs/out", "/logs/ex*.log", keep);
  ASSERT_EQ(results.size(), 3);
  EXPECT_TRUE(results[2].ok());

  const QStringList lines = logLines(env.path("state/runs.log"));
  ASSERT_EQ(lines.size(), 3);
  const QStringList first = lines[0].split(u'\t');
  // Fields are time, command, status and the joined error output.
  ASSERT_EQ(first.size(), 4);
  EXPECT_EQ(QDateTime::fromString(first[0], "yyyy-MM-dd HH:mm:ss").isValid(), true);
  EXPECT_EQ(first[1], failed.command.text);
  EXPECT_EQ(first[2], "exit 1");
  EXPECT_EQ(first[3], "reading / line 3 left out / cannot open /logs/IN051231.log");
  EXPECT_TRUE(lines[1].contains("\tnot started: No such file or directory")) << lines[1].toStdString();
  // With no error output, the line ends at the status field.
  EXPECT_TRUE(lines[2].endsWith("/logs/ex*.log\texit 0")) << lines[2].toStdString();
}

// With a limit of 1000 bytes, appending 40 lines forces trimming: the file stays within the limit,
// the newest run is kept, the oldest is gone, and each remaining line keeps its three fields.
TEST(RunLog, DropsTheOlderHalfWhenFull) {
  TestEnv env;
  conv::RunLog log(env.path("runs.log"), 1000);
  const QDateTime t(QDate(2006, 1, 1), QTime(3, 0));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(log.append(t.addDays(i), QStringLiteral("run %1").arg(i), "exit 0", {}));
  const QStringList lines = logLines(log.path());
  EXPECT_LE(QFileInfo(log.path()).size(), 1000);
  ASSERT_GT(lines.size(), 5);
  EXPECT_TRUE(lines.last().contains("\trun 39\t"));
  EXPECT_FALSE(lines.first().contains("\trun 0\t"));
  for (const QString& l : lines) EXPECT_EQ(l.split(u'\t').size(), 3) << l.toStdString();  // whole lines only
}

TEST(ConvSettings, DefaultsAndTheStoredForm) {
  TestEnv env;
  const auto store = conv::openConverterStore();
  const conv::ConvSettings d = conv::readConvSettings(*store);
  // Defaults from an empty store: no type (-1), run time 3:00, and time type 0.
  EXPECT_EQ(d.convtyp, -1);
  EXPECT_EQ(d.convtime, QTime(3, 0));
  EXPECT_EQ(d.convtimtp, 0);

  conv::ConvSettings s;
  s.convtyp = 4;
  s.loglocate = "/srv/Logs/W3SVC1";
  s.convlocate = "/srv/Logs/W3SVC1/convlog";
  s.convtimtp = 1;
  s.convtime = QTime(9, 30);
  s.exeloctp = 1;
  s.exelocate = "/usr/lib/tavrin";
  ASSERT_TRUE(conv::writeConvSettings(*store, s));
  EXPECT_TRUE(store->filePath().endsWith("/Tavrin Convert/Tavrin Convert.ini"));
  // The time is stored as H:mm:ss without a leading zero.
  EXPECT_EQ(store->text("Settings", "convtime"), "9:30:00");

  // A freshly opened store reads back the values just written.
  const conv::ConvSettings back = conv::readConvSettings(*conv::openConverterStore());
  EXPECT_EQ(back.convtyp, 4);
  EXPECT_EQ(back.convtime, QTime(9, 30));
  EXPECT_EQ(back.exelocate, "/usr/lib/tavrin");
  EXPECT_EQ(back.convlocate, "/srv/Logs/W3SVC1/convlog");
}

// The real convlog and the real process layer.
TEST(Runner, EndToEndWithConvlog) {
  TestEnv env;
  conv::setZoneText("+0900");
  env.writeFile("logs/IN051210.log",
                "192.168.1.5, -, 12/10/2005, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, "
                "/index.htm, -,\r\n");
  // The output folder name holds a space, so the command's arguments must reach convlog unsplit.
  const QString out = env.path("My Logs/convlog");
  ASSERT_TRUE(QDir().mkpath(out));
  conv::ConvlogRunner runner(QStringLiteral(TAVRIN_BINARY_DIR), conv::RunLog(env.path("runs.log")));

  // runToEnd serves events until the result arrives, since start does not wait.
  const conv::RunResult r = runToEnd(runner, conv::KindIis4, 3, out, env.path("logs/IN051210.log"));
  EXPECT_TRUE(r.ok()) << r.outcomeText().toStdString() << " " << r.outcome.errorOutput.toStdString();
  const QStringList written = QDir(out).entryList(QDir::Files);
  ASSERT_EQ(written.size(), 1);
  QFile f(out + u'/' + written[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("GET /index.htm"));

  // A missing input file still counts as a run: convlog exits with a non-zero code and error
  // output, not FailedToStart.
  const conv::RunResult bad = runToEnd(runner, conv::KindIis4, 3, out, env.path("logs/IN051211.log"));
  EXPECT_EQ(bad.outcome.kind, sys::ProcessOutcome::Exited);
  EXPECT_NE(bad.outcome.exitCode, 0);
  EXPECT_FALSE(bad.outcome.errorOutput.isEmpty());

  // A program folder without convlog gives FailedToStart, logged as "not started: ".
  conv::ConvlogRunner nowhere(env.path("nowhere"), conv::RunLog(env.path("runs.log")));
  EXPECT_EQ(runToEnd(nowhere, conv::KindIis4, 3, out, env.path("logs/IN051210.log")).outcome.kind,
            sys::ProcessOutcome::FailedToStart);

  const QStringList lines = logLines(env.path("runs.log"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].contains("\texit 0"));
  EXPECT_TRUE(lines[1].contains("\texit 1")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains("\tnot started: ")) << lines[2].toStdString();
}

}  // namespace

// start() returns before convlog ends; the result comes from the event loop, in the run log
// by then. A work list runs its paths one after another and says when the last has ended.
TEST(Runner, StartHandsTheResultBackWithoutWaiting) {
  TestEnv env;
  RecordingStarter starter;
  conv::setZoneText("+0900");
  conv::ConvlogRunner runner("/opt/tavrin", conv::RunLog(env.path("state/runs.log")));
  QList<conv::RunResult> results;
  bool finished = false;
  // The second path starts only once the first one's result is in, and the finishing callback
  // comes after the last result.
  conv::runWorkList(runner, conv::KindIis4, 4, "/logs/out", {"/logs/a.log", "/logs/b.log"},
                    [&](const conv::RunResult& r) { results << r; }, [&] { finished = true; });
  ASSERT_EQ(starter.started().size(), 1);  // the second waits for the first
  EXPECT_TRUE(results.isEmpty());
  starter.started()[0].watch.done({sys::ProcessOutcome::Exited, 0, {}, {}});
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results[0].ok());
  EXPECT_EQ(logLines(env.path("state/runs.log")).size(), 1);
  ASSERT_EQ(starter.started().size(), 2);
  EXPECT_EQ(starter.started()[1].arguments.last(), "/logs/b.log");
  EXPECT_FALSE(finished);
  // A non-zero exit still ends the list and calls the finishing callback.
  starter.started()[1].watch.done({sys::ProcessOutcome::Exited, 2, {}, {}});
  ASSERT_EQ(results.size(), 2);
  EXPECT_FALSE(results[1].ok());
  EXPECT_TRUE(finished);

  // A convlog that cannot start ends its run at once.
  starter.failNext("No such file or directory");
  finished = false;
  // An empty per-result callback is allowed; the failed start ends the list before runWorkList
  // returns.
  conv::runWorkList(runner, conv::KindIis3, 3, "/logs/out", {"/logs/c.log"}, {}, [&] { finished = true; });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(logLines(env.path("state/runs.log")).last().contains("not started: No such file or directory"));
}

// The program ending while convlog runs: the run log says the run was cut short (not that
// it never started), and the late end of the process touches nothing.
TEST(Runner, ARunCutShortByTheEndIsLoggedAsSuch) {
  TestEnv env;
  RecordingStarter starter;
  conv::setZoneText("+0900");
  bool heard = false;
  {
    // The runner is destroyed at the end of this scope with its run still pending, and that writes
    // the "cut short: " line.
    conv::ConvlogRunner runner("/opt/tavrin", conv::RunLog(env.path("state/runs.log")));
    runner.start(conv::KindIis4, 4, "/logs/out", "/logs/ex051231.log", [&](const conv::RunResult&) { heard = true; });
    ASSERT_EQ(starter.started().size(), 1);
  }
  QStringList lines = logLines(env.path("state/runs.log"));
  ASSERT_EQ(lines.size(), 1);
  const QStringList fields = lines[0].split(u'\t');
  ASSERT_GE(fields.size(), 3);
  EXPECT_TRUE(fields[1].endsWith("/logs/ex051231.log"));
  EXPECT_TRUE(fields[2].startsWith("cut short: ")) << fields[2].toStdString();

  // The process layer stops convlog afterwards and reports it.
  starter.started()[0].watch.done({sys::ProcessOutcome::Crashed, 9, "killed", {}});
  EXPECT_FALSE(heard);
  EXPECT_EQ(logLines(env.path("state/runs.log")).size(), 1);

  // A hand-built cut-short result still names its file from the last argument.
  conv::RunResult r;
  r.start = QDateTime(QDate(2006, 1, 1), QTime(3, 0));
  r.command.arguments = QStringList{"/logs/ex051231.log"};
  r.cutShort = true;
  EXPECT_TRUE(r.statusText().contains("ex051231.log")) << r.statusText().toStdString();
}
