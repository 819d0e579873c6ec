#include "converter/schedule.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace conv {
namespace {

// Checks land this long after a second begins, so that the second read is the one meant.
constexpr int kPastSecondMs = 20;

QTime toSecond(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

}  // namespace

QString nextRunDateText(const QDateTime& now, const QTime& runTime) {
  const QDate next = now > QDateTime(now.date(), runTime) ? now.date().addDays(1) : now.date();
  return QStringLiteral("次回処理日：") + next.toString(QStringLiteral("yy/MM/dd"));
}

QString dailyLogFile(const QString& logDir, const QString& prefix, const QDate& today) {
  const QString name = prefix + today.addDays(-1).toString(QStringLiteral("yyMMdd")) + QStringLiteral(".log");
  const QDir dir(logDir);
  if (!dir.exists(name)) {
    // The server's names are written in any case (IN051231.LOG, in051231.log).
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
      if (e.compare(name, Qt::CaseInsensitive) == 0) return logDir + u'/' + e;
  }
  return logDir + u'/' + name;
}

QString dailyOutputName(int kind, int type, const QDate& runDay) {
  const QString label = typeLabel(kind, type);
  const qsizetype arrow = label.indexOf(QStringLiteral("-->"));
  if (arrow < 0) return QString();
  const QDate logDay = runDay.addDays(-1);
  QString name = label.mid(arrow + 3).trimmed();
  name.replace(QStringLiteral("yymmdd"), logDay.toString(QStringLiteral("yyMMdd")));
  name.replace(QStringLiteral("mmddyy"), logDay.toString(QStringLiteral("MMddyy")));
  return name;
}

DailySchedule::DailySchedule(const Clock& clock, ConvlogRunner& runner, QObject* parent)
    : QObject(parent), clock_(clock), runner_(runner) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &DailySchedule::tick);
}

void DailySchedule::start() {
  active_ = true;
  interval_ = 1000;
  armedAt_ = clock_.now();
  lastTick_ = armedAt_;
  catchUpDue_ = true;
  arm();
}

void DailySchedule::stop() {
  active_ = false;
  timer_.stop();
}

int DailySchedule::nextDelayMs() const {
  return interval_ - clock_.now().time().msec() + kPastSecondMs;
}

void DailySchedule::arm() {
  if (active_) timer_.start(nextDelayMs());
}

void DailySchedule::tick() {
  // A check that comes while a conversion still runs finds nothing to do; its result arms
  // the next one.
  if (running_) return;
  const QDateTime now = clock_.now();
  // A check far later than its interval: the machine slept, or the clock was moved on.
  if (lastTick_.isValid() && lastTick_.msecsTo(now) > interval_ + 120000) catchUpDue_ = true;
  lastTick_ = now;
  if (catchUpDue_) {
    catchUpDue_ = false;
    catchUp(missedRunDays(now), now);
    return;
  }
  check(now);
}

void DailySchedule::check(const QDateTime& now) {
  const QTime t = toSecond(now.time());
  const QDate today = now.date();
  const QTime runTime = toSecond(job_.runTime);

  const bool atRunTime = t == runTime;
  // The set second was missed (a busy machine, a suspend) although the checks were
  // already going before it: run now rather than skip the day.
  const bool missed = t > runTime && armedAt_.isValid() && armedAt_ < QDateTime(today, runTime);
  if ((!atRunTime && !missed) || lastRun_ == today) {
    if (t > runTime && runDone_) {
      interval_ = 1000;
      emit nextRunDate(nextRunDateText(now, job_.runTime));
      runDone_ = false;
    }
    arm();
    return;
  }

  // A minute's pause after it, so that the same second cannot start a second run.
  interval_ = 60000;
  lastRun_ = today;
  runFor(today, [this](const RunResult& result) {
    runDone_ = true;
    emit conversionDone(result);
    arm();
  });
}

void DailySchedule::runFor(const QDate& runDay, std::function<void(const RunResult&)> then) {
  running_ = true;
  QPointer<DailySchedule> self(this);
  runner_.start(job_.kind, job_.type, job_.outDir,
                dailyLogFile(job_.logDir, typePrefix(job_.kind, job_.type), runDay),
                [self, then = std::move(then)](const RunResult& result) {
                  if (!self) return;
                  self->running_ = false;
                  then(result);
                });
}

QList<QDate> DailySchedule::missedRunDays(const QDateTime& now) const {
  QList<QDate> days;
  const QDate today = now.date();
  const QString prefix = typePrefix(job_.kind, job_.type);
  const QDir out(job_.outDir);
  const QStringList made = out.exists() ? out.entryList(QDir::Files | QDir::Hidden) : QStringList();
  for (int back = kCatchUpDays - 1; back >= 0; --back) {
    const QDate day = today.addDays(-back);
    if (lastRun_.isValid() && day <= lastRun_) continue;
    if (day == today && toSecond(now.time()) <= toSecond(job_.runTime)) continue;
    if (!QFileInfo::exists(dailyLogFile(job_.logDir, prefix, day))) continue;  // the server wrote none
    const QString output = dailyOutputName(job_.kind, job_.type, day);
    bool there = false;
    // Converted names follow the letter case of the log's.
    for (const QString& m : made) there = there || m.compare(output, Qt::CaseInsensitive) == 0;
    if (!there) days << day;
  }
  return days;
}

void DailySchedule::catchUp(QList<QDate> days, const QDateTime& now) {
  if (days.isEmpty()) {
    check(now);
    return;
  }
  const QDate day = days.takeFirst();
  runFor(day, [this, day, days, now](const RunResult& result) {
    lastRun_ = day;
    if (day == now.date()) runDone_ = true;  // the next check shows tomorrow's date
    emit conversionDone(result);
    // Stopped meanwhile (the window was opened, the program ends): the rest waits for the
    // catch-up of the next start.
    if (!active_) return;
    catchUp(days, now);
  });
}

}  // namespace conv
