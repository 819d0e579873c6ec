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
  return record({program, arguments, {}, {}});
}

sys::StartResult RecordingStarter::startToFile(const QString& program, const QStringList& arguments,
                                               const QString& outputFile, std::function<void()> whenDone) {
  return record({program, arguments, outputFile, std::move(whenDone)});
}

QString RecordingStarter::findProgram(const QString& name) {
  return onPath_.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
}
