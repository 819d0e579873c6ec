#pragma once
// Runs convlog while the program's events go on being served; every run is recorded in
// the run log. start() returns at once and hands the result back later. A run that the
// program's end cuts short is recorded as such.

#include "converter/conv_types.h"
#include "converter/run_log.h"
#include "platform/system/process_start.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace conv {

struct RunResult {
  QDateTime start;
  CommandLine command;
  sys::ProcessOutcome outcome;
  // The program ended (or dropped the runner) while convlog still ran: no outcome is known.
  bool cutShort = false;

  bool ok() const { return outcome.kind == sys::ProcessOutcome::Exited && outcome.exitCode == 0; }
  // How the run ended, for the run log: "exit 0", "exit 1", "crashed: ...", "not started: ...",
  // "cut short: ...".
  QString outcomeText() const;
  // One line for the status line and the tray tip.
  QString statusText() const;
};

class ConvlogRunner {
 public:
  // `exeDir` is the folder that holds convlog (exelocate).
  explicit ConvlogRunner(QString exeDir, RunLog log = RunLog());
  // Conversions still running are recorded as cut short; their callbacks never come.
  ~ConvlogRunner();
  ConvlogRunner(const ConvlogRunner&) = delete;
  ConvlogRunner& operator=(const ConvlogRunner&) = delete;

  void setExeDir(const QString& exeDir) { exeDir_ = exeDir; }
  const RunLog& runLog() const { return log_; }

  // Starts one conversion with the table that `kind` picks (IIS3-type or IIS 4 and later)
  // and returns at once. `logFile` is one file or a path ending in a pattern; convlog
  // expands it. `done` hears the result, already in the run log, from the event loop once
  // convlog has ended (at once when it could not start). When the program quits first,
  // the run is logged as cut short before convlog is stopped, and `done` is not called.
  void start(int kind, int type, const QString& outDir, const QString& logFile,
             std::function<void(const RunResult&)> done);

  // True while a conversion started here has not ended.
  bool isRunning() const { return !running_.empty(); }

 private:
  struct Running;
  // Logs every run still going as cut short and forgets it.
  void cutShortAll();

  QString exeDir_;
  RunLog log_;
  std::vector<std::shared_ptr<Running>> running_;
  // Hears the application's aboutToQuit, ahead of the process layer stopping convlog.
  std::unique_ptr<QObject> quitWatch_;
};

}  // namespace conv
