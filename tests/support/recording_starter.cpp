#include "tests/support/recording_starter.h"

RecordingStarter::RecordingStarter(QStringList programsOnPath)
    : onPath_(programsOnPath.begin(), programsOnPath.end()) {
  previous_ = sys::installProcessStarter(this);
}

RecordingStarter::~RecordingStarter() { sys::installProcessStarter(previous_); }

sys::StartResult RecordingStarter::record(Started s) {
  if (!failure_.isEmpty()) {
    const QString why = failure_;
    failure_.clear();
    return {false, why};
  }
  started_ << std::move(s);
  return {true, {}};
}

sys::StartResult RecordingStarter::startDetached(const QString& program, const QStringList& arguments) {
  return record({program, arguments, {}, {}, {}});
}

sys::StartResult RecordingStarter::startToFile(const QString& program, const QStringList& arguments,
                                               const QString& outputFile, std::function<void()> whenDone) {
  return record({program, arguments, outputFile, std::move(whenDone), {}});
}

void RecordingStarter::startWatched(const QString& program, const QStringList& arguments, sys::ProcessWatch watch) {
  // A failed start is reported the way the real one reports it: through done().
  const sys::StartResult r = record({program, arguments, {}, {}, watch});
  if (!r.started) {
    if (watch.done) watch.done({sys::ProcessOutcome::FailedToStart, -1, r.error, {}});
    return;
  }
  if (autoEnd_) {
    if (watch.started) watch.started();
    if (watch.done) watch.done(*autoEnd_);
  }
}

QString RecordingStarter::findProgram(const QString& name) {
  return onPath_.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
}
