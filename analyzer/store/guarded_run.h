#pragma once
// What the log import and the database merge share: steps guarded by the run-time error
// report, where Abort or a passed-on error ends the whole run; the stop question; the
// progress window's texts; and the result the open commands act on.

#include "analyzer/store/guarded_step.h"
#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"

#include <QString>
#include <functional>

// How a guarded run (import or merge) ended.
enum class RunEnd {
  Completed,  // every file was handled
  Stopped,    // "中止" then Yes, or Yes to a refused file: session.cancelFlag is set
  Aborted,    // Abort in the run-time error report: the program is to close; description
              // and errorCode say what failed
  Failed,     // the error was passed on: description and errorCode say what happened
};

struct RunResult {
  RunEnd end = RunEnd::Completed;
  QString description;
  ErrorCode errorCode;
  int filesTaken = 0;  // files read (import) or accepted (merge)
  qint64 rows = 0;     // rows stored
  // The import only:
  int filesPartial = 0;     // of filesTaken, files whose reading failed part way; their rows before stay
  qint64 linesSkipped = 0;  // lines not stored: no request of the file's format, too long, a value that does not convert
  qint64 valuesCut = 0;     // texts cut to the size of their column
};

// Runs a long loop whose steps are guarded inside; a failure of the guarding itself (a
// transaction that cannot be restarted after a skipped row, say) becomes a Failed result
// instead of escaping.
RunResult RunCatchingFailure(const std::function<RunResult()>& run);

namespace store {

// What a run reads: its name in the caption and the stop question ("Log" or "mdb").
enum class RunSource { Logs, Databases };

class GuardedRun {
 public:
  // Runs `body` as one run: the stop flag is cleared first, the observer is busy (and the
  // progress window, once shown, is taken down) for its length. A body that returns has
  // Completed, or Stopped when session.cancelFlag is set.
  static RunResult run(Session& session, ImportObserver& observer, RunSource source,
                       const std::function<void(GuardedRun&)>& body);

  // Runs `step` under the run-time error report (Retry runs it again): true when it
  // succeeded, false when it was skipped (Ignore). Abort or a passed-on error end the run.
  template <class Step>
  bool guard(Step&& step) {
    return settle(guarded(std::forward<Step>(step), error_));
  }
  // Reports a failure found without a step: true for Retry, false for Ignore; Abort or a
  // passed-on error end the run.
  bool retryAfter(const StepError& failure);
  // Ends the run with the last failure passed on.
  [[noreturn]] void passOn();

  // "中止" pressed, or the stop flag set: asks whether to stop reading. True when the
  // user confirms; otherwise the request is cleared and the run goes on.
  bool stopConfirmed();

  // Shows the progress window ("読込ﾌｧｲﾙ数").
  void beginProgress();
  // The file `i` of `n` in label 1, label 2 and the caption; lets events run.
  void showFile(const QString& path, int i, int n);
  // "....ｲﾝﾃﾞｯｸｽ構築中....": the indexes are being built.
  void showIndexing();
  // Label 1 of a file being read: "path 読込中......".
  static QString readingText(const QString& path);

  RunResult& result() { return result_; }
  // What failed last: the failure of a step just skipped.
  const StepError& lastFailure() const { return error_; }

 private:
  GuardedRun(Session& session, ImportObserver& observer, RunSource source);
  bool settle(StepEnd e);

  struct Ended {
    StepEnd how;
  };

  Session& session_;
  ImportObserver& observer_;
  RunSource source_;
  ObserverRun busy_;
  RunResult result_;
  StepError error_;
};

}  // namespace store
