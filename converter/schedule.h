#pragma once
// The daily conversion: a check every second until the run time, the run of yesterday's
// file, then a check a minute later that goes back to every second. A run that a missed
// second or a suspended machine would have skipped is made at the first check after the
// run time, once a day. At each start and on waking, the days of the last week whose
// converted file is missing are converted first, oldest first.

#include "converter/clock.h"
#include "converter/convlog_runner.h"

#include <QObject>
#include <QTimer>

namespace conv {

// "次回処理日：" + the next run's date as yy/mm/dd: today until the run time has passed,
// then tomorrow.
QString nextRunDateText(const QDateTime& now, const QTime& runTime);

// yesterday's daily log: `logDir` + "/" + prefix + yymmdd + ".log". A file whose name
// differs only in letter case is taken when the exact name is not there.
QString dailyLogFile(const QString& logDir, const QString& prefix, const QDate& today);

// The name of the file that converting `runDay`'s daily log writes, as the type's label
// names it: "INyymmdd.log --> INmmddyy.log.ncsa" gives INmmddyy.log.ncsa of the day before.
QString dailyOutputName(int kind, int type, const QDate& runDay);

// What the daily run converts.
struct DailyJob {
  int kind = KindIis4;
  int type = -1;
  QString logDir;   // loglocate
  QString outDir;   // convlocate
  QTime runTime{3, 0};
};

class DailySchedule : public QObject {
  Q_OBJECT
 public:
  DailySchedule(const Clock& clock, ConvlogRunner& runner, QObject* parent = nullptr);

  void setJob(const DailyJob& job) { job_ = job; }
  const DailyJob& job() const { return job_; }

  // Starts checking every second; the first check converts the missed days of the last
  // week (missedRunDays), today's among them once its run time has passed; otherwise a
  // program started after the run time waits for the next day. stop() halts the checks
  // (the settings window is on screen).
  void start();
  void stop();
  bool isActive() const { return active_; }

  // One check; the timer calls it, tests call it after moving their clock. A conversion
  // it starts runs on after it returns; the checks go on once its result is in.
  void tick();
  // True while one of its conversions runs (one at a time).
  bool isRunning() const { return running_; }

  // The days of the last week whose run was missed (the machine off or asleep at the run
  // time, the settings window open across it): later than the last run, their daily log
  // there and its converted file not, oldest first. Today counts once its run time has
  // passed.
  QList<QDate> missedRunDays(const QDateTime& now) const;
  static constexpr int kCatchUpDays = 7;

  int interval() const { return interval_; }
  bool runDone() const { return runDone_; }
  // The wait from now to the next check: the interval, ending just after a second.
  int nextDelayMs() const;

 signals:
  // For the next-date label.
  void nextRunDate(const QString& text);
  void conversionDone(const conv::RunResult& result);

 private:
  void arm();
  // The check of the run time, after any catch-up.
  void check(const QDateTime& now);
  // Converts `days` one after another, oldest first, then goes on with check(now); ends
  // early when the schedule is stopped meanwhile.
  void catchUp(QList<QDate> days, const QDateTime& now);
  // Starts the conversion of `runDay`'s daily log; `then` hears its result.
  void runFor(const QDate& runDay, std::function<void(const RunResult&)> then);

  const Clock& clock_;
  ConvlogRunner& runner_;
  DailyJob job_;
  QTimer timer_;
  bool active_ = false;
  bool runDone_ = false;
  bool running_ = false;
  int interval_ = 1000;
  QDateTime armedAt_;  // when the checks began
  QDate lastRun_;      // the day of the last run
  QDateTime lastTick_;  // when the last check came: a long gap is a machine waking up
  bool catchUpDue_ = false;
};

}  // namespace conv
