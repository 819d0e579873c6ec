#pragma once
// The daily conversion: a check every second until the run time, the run of yesterday's
// file, then a check a minute later that goes back to every second. A run that a missed
// second or a suspended machine would have skipped is made at the first check after the
// run time, once a day.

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

  // Starts checking every second; a program started after the run time waits for the
  // next day. stop() halts the checks (the settings window is on screen).
  void start();
  void stop();
  bool isActive() const { return active_; }

  // One check; the timer calls it, tests call it after moving their clock.
  void tick();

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
};

}  // namespace conv
