#include "converter/run_time_rules.h"
#include "converter/schedule.h"

#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class FakeClock : public conv::Clock {
 public:
  QDateTime now() const override { return now_; }
  void set(const QDate& d, const QTime& t) { now_ = QDateTime(d, t); }
  void set(const QTime& t) { now_ = QDateTime(now_.date(), t); }

 private:
  QDateTime now_{QDate(2006, 1, 1), QTime(2, 0)};
};

class Schedule : public ::testing::Test {
 protected:
  Schedule() : runner("/opt/tavrin", conv::RunLog(env.path("runs.log"))), schedule(clock, runner) {
    starter.endWatchedWith(sys::ProcessOutcome{sys::ProcessOutcome::Exited, 0, {}, {}});
    conv::setZoneText("+0900");
    QDir().mkpath(env.path("logs"));
    schedule.setJob({conv::KindIis4, 0, env.path("logs"), env.path("logs/convlog"), QTime(3, 0)});
  }
  // The files converted so far, by name.
  QStringList converted() const {
    QStringList names;
    for (const auto& s : starter.started()) names << QFileInfo(s.arguments.last()).fileName();
    return names;
  }
  void at(const QDate& d, const QTime& t) {
    clock.set(d, t);
    schedule.tick();
  }

  TestEnv env;
  RecordingStarter starter;
  FakeClock clock;
  conv::ConvlogRunner runner;
  conv::DailySchedule schedule;
};

const QDate kNewYear(2006, 1, 1);

TEST_F(Schedule, RunsYesterdaysFileAtTheSetSecondThenWaitsAMinute) {
  QSignalSpy dates(&schedule, &conv::DailySchedule::nextRunDate);
  clock.set(kNewYear, QTime(2, 59, 58));
  schedule.start();
  at(kNewYear, QTime(2, 59, 59));
  EXPECT_TRUE(starter.started().isEmpty());
  EXPECT_EQ(schedule.interval(), 1000);

  at(kNewYear, QTime(3, 0, 0, 15));
  ASSERT_EQ(starter.started().size(), 1);
  EXPECT_EQ(starter.started()[0].program, "/opt/tavrin/convlog");
  EXPECT_EQ(starter.started()[0].arguments,
            (QStringList{"-ii", "-d", "-t", "none", "-o", env.path("logs/convlog"), env.path("logs/IN051231.log")}));
  EXPECT_EQ(schedule.interval(), 60000);
  EXPECT_TRUE(schedule.runDone());

  at(kNewYear, QTime(3, 1, 0));
  EXPECT_EQ(schedule.interval(), 1000);
  EXPECT_FALSE(schedule.runDone());
  ASSERT_EQ(dates.size(), 1);
  EXPECT_EQ(dates[0][0].toString(), "次回処理日：06/01/02");

  // The rest of the day, and the set second seen again, start nothing more.
  at(kNewYear, QTime(3, 1, 1));
  at(kNewYear, QTime(23, 0, 0));
  at(kNewYear, QTime(3, 0, 0));
  EXPECT_EQ(converted(), QStringList{"IN051231.log"});

  // The next day converts the day before it.
  at(kNewYear.addDays(1), QTime(3, 0, 0));
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060101.log"}));
}

TEST_F(Schedule, ChecksLandJustAfterTheSecond) {
  clock.set(kNewYear, QTime(2, 0, 0, 400));
  schedule.start();
  EXPECT_EQ(schedule.nextDelayMs(), 620);
  at(kNewYear, QTime(3, 0, 0, 30));
  EXPECT_EQ(schedule.nextDelayMs(), 59990);
}

TEST_F(Schedule, MissedSecondOrSuspendRunsAtTheNextCheck) {
  clock.set(kNewYear, QTime(2, 0, 0));
  schedule.start();
  at(kNewYear, QTime(2, 59, 59));
  at(kNewYear, QTime(3, 0, 2));  // 3:00:00 and 3:00:01 never came
  EXPECT_EQ(converted(), QStringList{"IN051231.log"});
  at(kNewYear, QTime(3, 1, 2));
  at(kNewYear, QTime(3, 1, 3));
  EXPECT_EQ(converted().size(), 1);

  // Asleep over the next morning: one run at waking, for that day's yesterday.
  at(kNewYear.addDays(2), QTime(8, 15, 0));
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060102.log"}));
  at(kNewYear.addDays(2), QTime(8, 16, 0));
  at(kNewYear.addDays(2), QTime(8, 16, 1));
  EXPECT_EQ(converted().size(), 2);
}

TEST_F(Schedule, StartedAfterTheRunTimeWaitsForTheNextDay) {
  clock.set(kNewYear, QTime(3, 0, 5));
  schedule.start();
  at(kNewYear, QTime(3, 0, 6));
  at(kNewYear, QTime(12, 0, 0));
  EXPECT_TRUE(starter.started().isEmpty());
  at(kNewYear.addDays(1), QTime(2, 59, 59));
  at(kNewYear.addDays(1), QTime(3, 0, 1));  // the set second missed: still that day's run
  EXPECT_EQ(converted(), QStringList{"IN060101.log"});
}

TEST_F(Schedule, DailyFileFollowsTheTypeAndIgnoresLetterCase) {
  env.writeFile("logs/ex051231.LOG", "x");
  const struct {
    int kind, type;
    const char* name;
  } cases[] = {{1, 1, "NC051231.log"}, {1, 4, "ex051231.LOG"}, {0, 1, "NC051231.log"}, {0, 3, "IN051231.log"}};
  for (const auto& c : cases)
    EXPECT_EQ(conv::dailyLogFile(env.path("logs"), conv::typePrefix(c.kind, c.type), kNewYear),
              env.path("logs/") + c.name)
        << c.kind << "/" << c.type;
}

TEST(NextRunDate, TodayUntilTheRunTimeThenTomorrow) {
  const QDate d(2006, 12, 31);
  EXPECT_EQ(conv::nextRunDateText(QDateTime(d, QTime(1, 0)), QTime(3, 0)), "次回処理日：06/12/31");
  EXPECT_EQ(conv::nextRunDateText(QDateTime(d, QTime(3, 0)), QTime(3, 0)), "次回処理日：06/12/31");
  EXPECT_EQ(conv::nextRunDateText(QDateTime(d, QTime(4, 0)), QTime(3, 0)), "次回処理日：07/01/01");
}

TEST(RunTimeRules, W3CTypesRunFromNine) {
  const struct {
    const char* box;
    int type;
    const char* text;
    bool tip;
  } cases[] = {
      {"3:00", 4, "9:30", true},   {"8:59", 6, "9:30", true},  {"10:00", 5, "10:00", true},
      {"9:30", 0, "3:00", false},  {"10:00", 3, "3:00", false}, {"8:00", 2, "8:00", false},
      {"9:30", -1, "3:00", false}, {"x", 4, "9:30", true},  // judged by convtime (3:00)
  };
  for (const auto& c : cases) {
    const conv::RunTimeBox box = conv::ChkW3CTime(QString::fromUtf8(c.box), c.type, QTime(3, 0));
    EXPECT_EQ(box.text, c.text) << c.box << " " << c.type;
    EXPECT_EQ(box.tip, c.tip ? conv::w3cTimeTip() : QString()) << c.box << " " << c.type;
  }
}

TEST(RunTimeRules, TheBoxHoldsOnlyATime) {
  TestEnv env;
  for (const char* good : {"3:00", "9:30", "23:59:59", " 0:05 "}) {
    EXPECT_TRUE(conv::runTimeEntered(QString::fromUtf8(good))) << good;
    EXPECT_EQ(conv::runTimeLeft(QString::fromUtf8(good)), good);
  }
  for (const char* bad : {"25:00", "300", "", "3:60", "abc"}) {
    env.prompter().expectMessage("Tavrin Convert", ui::ButtonOk, 0);
    EXPECT_FALSE(conv::runTimeEntered(QString::fromUtf8(bad))) << bad;
    env.prompter().expectMessage("Tavrin Convert", ui::ButtonOk, 0);
    EXPECT_EQ(conv::runTimeLeft(QString::fromUtf8(bad)), "3:00") << bad;
  }
  ASSERT_FALSE(env.prompter().asked().isEmpty());
  EXPECT_EQ(env.prompter().asked().last().text, "ここには時刻を入力してください。");
}

}  // namespace

namespace {

// Missed days: the daily logs of a week and more, of which one was converted already.
class CatchUp : public Schedule {
 protected:
  CatchUp() {
    QDir().mkpath(env.path("logs/convlog"));
    for (int d = 0; d < 8; ++d)  // 05/12/31 to 06/01/07
      env.writeFile("logs/IN" + QDate(2005, 12, 31).addDays(d).toString("yyMMdd") + ".log", "x");
    env.writeFile("logs/convlog/in060103.log.dns", "done");  // letter case as the log's
  }
  QStringList logged() const {
    QFile f(env.path("runs.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
};

TEST_F(CatchUp, AtStartTheMissingDaysOfTheWeekAreConvertedOldestFirst) {
  clock.set(kNewYear.addDays(7), QTime(10, 0, 0));  // 06/01/08, past the run time
  schedule.start();
  at(kNewYear.addDays(7), QTime(10, 0, 1));
  const QStringList week = {"IN060101.log", "IN060102.log", "IN060104.log",
                            "IN060105.log", "IN060106.log", "IN060107.log"};
  EXPECT_EQ(converted(), week);  // 05/12/31 is more than a week back; 06/01/03 is converted
  ASSERT_EQ(logged().size(), week.size());
  EXPECT_TRUE(logged().last().contains("IN060107.log\texit 0")) << logged().last().toStdString();

  // Nothing twice, the rest of the day; the next day's run as always.
  at(kNewYear.addDays(7), QTime(10, 0, 2));
  at(kNewYear.addDays(7), QTime(23, 0, 0));
  EXPECT_EQ(converted().size(), week.size());
  at(kNewYear.addDays(8), QTime(3, 0, 0));
  EXPECT_EQ(converted().last(), "IN060108.log");
}

TEST_F(CatchUp, BeforeTheRunTimeTodayIsLeftToTheRun) {
  clock.set(kNewYear.addDays(3), QTime(1, 0, 0));  // 06/01/04
  schedule.start();
  at(kNewYear.addDays(3), QTime(1, 0, 1));
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060101.log", "IN060102.log"}));
  at(kNewYear.addDays(3), QTime(3, 0, 0));
  EXPECT_EQ(converted().last(), "IN060103.log");
  EXPECT_EQ(converted().size(), 4);
}

// Asleep for days: waking converts each day slept through, then goes on as usual.
TEST_F(CatchUp, WakingConvertsTheDaysSleptThrough) {
  clock.set(kNewYear, QTime(2, 0, 0));
  schedule.start();
  at(kNewYear, QTime(2, 0, 1));
  at(kNewYear, QTime(2, 30, 0));  // a short sleep: 05/12/31's log is today's run, not yet due
  EXPECT_TRUE(converted().isEmpty());
  at(kNewYear.addDays(4), QTime(8, 0, 0));  // 06/01/05
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060101.log", "IN060102.log", "IN060104.log"}));
  at(kNewYear.addDays(4), QTime(8, 1, 0));
  at(kNewYear.addDays(4), QTime(8, 1, 1));
  EXPECT_EQ(converted().size(), 4);
}

// The settings window open across the run time: closing it starts the checks again.
TEST_F(CatchUp, TheWindowOpenAcrossTheRunTime) {
  clock.set(kNewYear.addDays(1), QTime(2, 59, 0));
  schedule.start();
  at(kNewYear.addDays(1), QTime(2, 59, 1));
  const auto before = converted();
  schedule.stop();  // the window is shown
  clock.set(kNewYear.addDays(1), QTime(9, 0, 0));
  schedule.start();  // and confirmed again
  at(kNewYear.addDays(1), QTime(9, 0, 1));
  ASSERT_FALSE(converted().isEmpty());
  EXPECT_EQ(converted().last(), "IN060101.log");
  EXPECT_EQ(converted().size(), before.size() + 1);
}

// The conversions run one at a time and the checks wait for them: nothing starts while
// one runs, the next missed day starts when the last one's result is in, and the day's
// run comes a minute after its own result.
TEST_F(CatchUp, OneConversionAtATimeWithoutWaitingInTheCheck) {
  starter.endWatchedWith(std::nullopt);  // convlog ends when the test says
  QSignalSpy results(&schedule, &conv::DailySchedule::conversionDone);
  const auto end = [&](int i, int code) {
    ASSERT_GT(starter.started().size(), i);
    starter.started()[i].watch.done({sys::ProcessOutcome::Exited, code, {}, {}});
  };
  clock.set(kNewYear.addDays(2), QTime(2, 0, 0));  // 06/01/03, before the run time
  schedule.start();
  at(kNewYear.addDays(2), QTime(2, 0, 1));
  EXPECT_EQ(converted(), QStringList{"IN051231.log"});
  EXPECT_TRUE(schedule.isRunning());
  at(kNewYear.addDays(2), QTime(2, 0, 2));  // checks meanwhile start nothing
  EXPECT_EQ(converted().size(), 1);
  end(0, 1);
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060101.log"}));
  EXPECT_EQ(results.size(), 1);
  end(1, 0);
  EXPECT_FALSE(schedule.isRunning());
  EXPECT_EQ(results.size(), 2);
  ASSERT_EQ(logged().size(), 2);
  EXPECT_TRUE(logged()[0].contains("IN051231.log\texit 1")) << logged()[0].toStdString();

  at(kNewYear.addDays(2), QTime(3, 0, 0));
  EXPECT_EQ(converted().last(), "IN060102.log");
  EXPECT_FALSE(schedule.runDone());  // not until its result
  at(kNewYear.addDays(2), QTime(3, 0, 1));
  EXPECT_EQ(converted().size(), 3);
  end(2, 0);
  EXPECT_TRUE(schedule.runDone());
  EXPECT_EQ(schedule.interval(), 60000);
  EXPECT_EQ(results.size(), 3);
}

// Stopped during the catch-up (the settings window opened): the rest waits for the next start.
TEST_F(CatchUp, StoppedDuringTheCatchUp) {
  starter.endWatchedWith(std::nullopt);
  clock.set(kNewYear.addDays(2), QTime(2, 0, 0));
  schedule.start();
  at(kNewYear.addDays(2), QTime(2, 0, 1));
  schedule.stop();
  starter.started()[0].watch.done({sys::ProcessOutcome::Exited, 0, {}, {}});
  EXPECT_EQ(converted(), QStringList{"IN051231.log"});
  EXPECT_FALSE(schedule.isRunning());
  schedule.start();
  at(kNewYear.addDays(2), QTime(2, 0, 2));
  EXPECT_EQ(converted(), (QStringList{"IN051231.log", "IN060101.log"}));
}

TEST(DailyOutput, TheNameTheTypeWrites) {
  const struct {
    int kind, type;
    const char* name;
  } cases[] = {{1, 0, "IN051231.log.dns"}, {1, 3, "IN123105.log.ncsa"}, {1, 5, "EX051231.log.ncsa"},
               {0, 0, "NC051231.log"},     {0, 1, "NCSA123105.log"},    {0, 4, "HS051231.log"}};
  for (const auto& c : cases) EXPECT_EQ(conv::dailyOutputName(c.kind, c.type, kNewYear), c.name) << c.kind << "/" << c.type;
}

}  // namespace
