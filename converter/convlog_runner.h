#pragma once
// Runs convlog, one conversion at a time, while the program's events go on being
// served; every run is recorded in the run log. start() returns at once and hands the
// result back; run() waits for it.

#include "converter/conv_types.h"
#include "converter/run_log.h"
#include "platform/system/process_start.h"

#include <QDateTime>
#include <functional>

namespace conv {

struct RunResult {
  QDateTime start;
  CommandLine command;
  sys::ProcessOutcome outcome;

  bool ok() const { return outcome.kind == sys::ProcessOutcome::Exited && outcome.exitCode == 0; }
  // How the run ended, for the run log: "exit 0", "exit 1", "crashed: ...", "not started: ...".
  QString outcomeText() const;
  // One line for the status line and the tray tip.
  QString statusText() const;
};

class ConvlogRunner {
 public:
  // `exeDir` is the folder that holds convlog (exelocate).
  explicit ConvlogRunner(QString exeDir, RunLog log = RunLog());

  void setExeDir(const QString& exeDir) { exeDir_ = exeDir; }
  const RunLog& runLog() const { return log_; }

  // One conversion with the IIS3-type table, or with the table of IIS 4 and later.
  // `logFile` is one file or a path ending in a pattern; convlog expands it.
  RunResult RunConvlog3(int type, const QString& outDir, const QString& logFile);
  RunResult RunConvlog4(int type, const QString& outDir, const QString& logFile);
  // The one of the two that `kind` picks.
  RunResult run(int kind, int type, const QString& outDir, const QString& logFile);

  // Starts one conversion and returns at once. `done` hears the result, already in the run
  // log, from the event loop once convlog has ended (at once when it could not start).
  // The runner must outlive the conversion.
  void start(int kind, int type, const QString& outDir, const QString& logFile,
             std::function<void(const RunResult&)> done);

  // Starts the command and returns when it has ended or could not start, with events
  // served meanwhile. Only run() waits like this: the daily schedule's step takes its
  // result in line, ahead of the next day's date; windows use start().
  static sys::ProcessOutcome RunAndWait(const CommandLine& command);

 private:
  QString exeDir_;
  RunLog log_;
};

}  // namespace conv
