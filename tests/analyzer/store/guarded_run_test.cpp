/*
 * Tests for GuardedRun::run, which opens the progress window, runs a body, and closes the window
 * however the body ends. Each step the body passes to guard() that throws is shown in an error
 * prompt, and the button pressed decides what happens next: the step is tried again, the run goes
 * on past it, the run ends as aborted, or the error is passed on as a failure. The second test
 * drives the stop question through the observer's check counter and the prompter's queued answers.
 * It checks that the question and caption name the source being read, and that answering No lets
 * the run go on.
 */
#include "analyzer/store/guarded_run.h"
#include "analyzer/store/import_run.h"
#include "common/run_errors.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using store::GuardedRun;
using store::RunSource;
using store::StepError;

TEST(GuardedRun, AbortOrAPassedOnErrorEndsTheRunWithItsCode) {
  struct Case {
    const char* name;
    bool engine;               // the step fails in the engine, else in the program
    std::vector<int> answers;  // buttons pressed in turn
    // The way the run is expected to end for this case's answers.
    RunEnd end;
    bool wentOn;  // the body ran past the failed step
  } cases[] = {
      {"Retry runs the step again", false, {ui::ButtonRetry}, RunEnd::Completed, true},
      {"Ignore goes on after it", false, {ui::ButtonIgnore}, RunEnd::Completed, true},
      {"Abort ends the run", false, {ui::ButtonAbort}, RunEnd::Aborted, false},
      {"any other answer passes the error on", false, {ui::ButtonYes}, RunEnd::Failed, false},
      {"an engine failure is passed on with the engine's code", true, {ui::ButtonYes}, RunEnd::Failed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnv env;
    Session s = fixture::session(env);
    // The Retry and Ignore cases still end Completed, so a flag left set before the run is not
    // taken as a stop request.
    s.cancelFlag = true;  // left over from an earlier run
    // One queued answer per expected prompt, handed out in order.
    for (int a : c.answers) env.prompter().expectMessage("実行時ｴﾗｰが発生しました", a, 32);
    fixture::Observer o;
    int tries = 0;
    bool wentOn = false;
    const RunResult r = GuardedRun::run(s, o, RunSource::Logs, [&](GuardedRun& run) {
      run.beginProgress();
      run.result().filesTaken = 1;
      run.guard([&] {
        if (++tries > 1) return;
        if (c.engine) throw db::DbError(QStringLiteral("ディスクがいっぱいです。"), db::engine_code::DiskFull);
        throw StepError{QStringLiteral("日付・時刻を変換できません（x）"), run_error::BadValue,
                        QStringLiteral("a.log 2行目: ")};
      });
      // This line is reached only when guard() returns to the body. The Abort and pass-on cases
      // expect it false, so in those cases guard() does not come back.
      wentOn = true;
    });
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(wentOn, c.wentOn);
    EXPECT_EQ(tries, c.answers.front() == ui::ButtonRetry ? 2 : 1);
    // A count set before the failed step survives in the result whatever the end.
    EXPECT_EQ(r.filesTaken, 1);
    EXPECT_EQ(o.begun, 1);
    EXPECT_EQ(o.ended, 1);  // the progress window goes however the run ends
    if (c.end == RunEnd::Failed && c.engine) {
      // An engine failure keeps the engine's own text, without the file and line place that a
      // StepError carries.
      EXPECT_EQ(r.description, QStringLiteral("ディスクがいっぱいです。"));
      // The engine's 13 is not the program's 13, though both show as (ｴﾗｰｺｰﾄﾞ13).
      EXPECT_TRUE(r.errorCode == ErrorCode::engine(db::engine_code::DiskFull));
      EXPECT_FALSE(r.errorCode == run_error::BadValue);
      EXPECT_EQ(OpenErrorText(r.description, r.errorCode), QStringLiteral("ディスクがいっぱいです。(ｴﾗｰｺｰﾄﾞ13)"));
    } else if (c.end != RunEnd::Completed) {
      // Abort too keeps what failed, for whoever reports the end of the run.
      EXPECT_EQ(r.description, QStringLiteral("a.log 2行目: 日付・時刻を変換できません（x）"));
      EXPECT_TRUE(r.errorCode == run_error::BadValue);
    }
  }
}

// The stop question and the progress caption both depend on the RunSource passed to run().
TEST(GuardedRun, TheStopQuestionNamesWhatIsReadAndNoGoesOn) {
  struct Case {
    RunSource source;
    const char* question;
    const char* caption;
  } cases[] = {
      {RunSource::Logs, "Log読込を中止しますか？", "Logﾃﾞｰﾀ読込中.... (1／2)"},
      {RunSource::Databases, "mdb読込を中止しますか？", "mdbﾃﾞｰﾀ読込中.... (1／2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    TestEnv env;
    Session s = fixture::session(env);
    // Two stop questions are expected: the first answered No, the second Yes.
    env.prompter().expectMessage("読込中止", ui::ButtonNo, 24).expectMessage("読込中止", ui::ButtonYes, 24);
    fixture::Observer o;
    o.stopAfterChecks = 0;
    std::vector<bool> confirmed;
    const RunResult r = GuardedRun::run(s, o, c.source, [&](GuardedRun& run) {
      run.showFile(QStringLiteral("/l/a"), 1, 2);
      confirmed.push_back(run.stopConfirmed());  // asked: No
      confirmed.push_back(run.stopConfirmed());  // not asked: nobody pressed "中止" again
      // Setting stopAfterChecks to the current check count re-arms the stop press, so the third
      // call asks again.
      o.stopAfterChecks = o.checks;
      confirmed.push_back(run.stopConfirmed());  // asked: Yes
    });
    EXPECT_EQ(confirmed, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(r.end, RunEnd::Stopped);
    // Only the first question was answered No, so exactly one refusal is counted.
    EXPECT_EQ(o.declined, 1);
    // Only two questions were asked, which shows the second call returned false without asking.
    ASSERT_EQ(env.prompter().asked().size(), 2);
    EXPECT_EQ(env.prompter().asked()[0].text, QString::fromUtf8(c.question));
    EXPECT_EQ(o.captions, QStringList{QString::fromUtf8(c.caption)});
    EXPECT_EQ(o.label1, QStringList{QStringLiteral("/l/a 読込中......")});
  }
}

}  // namespace
