#pragma once
// A process starter for tests: records every start instead of running anything, knows
// only the programs it is told about, and keeps the "when done" callbacks so that a
// test can end a program when it likes. Installed for its own lifetime.

#include "platform/system/process_start.h"

#include <QList>
#include <QSet>

#include <optional>

class RecordingStarter : public sys::ProcessStarter {
 public:
  struct Started {
    QString program;
    QStringList arguments;
    QString outputFile;  // empty: started detached
    std::function<void()> whenDone;
    sys::ProcessWatch watch;  // for a watched start
  };

  explicit RecordingStarter(QStringList programsOnPath = {});
  ~RecordingStarter() override;

  // The next start fails with `error`.
  void failNext(const QString& error) { failure_ = error; }
  // Watched starts end at once with `outcome` (they are still recorded); without it
  // they stay running until the test calls their `watch.done`.
  void endWatchedWith(std::optional<sys::ProcessOutcome> outcome) { autoEnd_ = std::move(outcome); }

  const QList<Started>& started() const { return started_; }
  QList<Started>& started() { return started_; }

  sys::StartResult startDetached(const QString& program, const QStringList& arguments) override;
  sys::StartResult startToFile(const QString& program, const QStringList& arguments, const QString& outputFile,
                               std::function<void()> whenDone) override;
  void startWatched(const QString& program, const QStringList& arguments, sys::ProcessWatch watch) override;
  QString findProgram(const QString& name) override;

 private:
  sys::StartResult record(Started s);

  QSet<QString> onPath_;
  QString failure_;
  std::optional<sys::ProcessOutcome> autoEnd_;
  QList<Started> started_;
  sys::ProcessStarter* previous_ = nullptr;
};
