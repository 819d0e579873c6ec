#pragma once
// What a long loop (log import, database merge) tells the progress window, and what it
// asks of it. The progress window implements this; tests and the batch command line
// implement it in a few lines. Every call has a do-nothing default.

#include "platform/ui/run_failure.h"

#include <QString>

class ImportObserver {
 public:
  virtual ~ImportObserver() = default;

  // The window is shown when a run starts and closed when it ends.
  virtual void begin() {}
  virtual void end() {}

  virtual void setCaption(const QString& /*text*/) {}
  // Label1; its tool tip repeats the text.
  virtual void setLabel1(const QString& /*text*/) {}
  virtual void setLabel2(const QString& /*text*/) {}
  virtual void setProgressRange(int /*minimum*/, int /*maximum*/) {}
  virtual void setProgress(int /*value*/) {}

  // Hourglass pointer on or off.
  virtual void setBusy(bool /*busy*/) {}

  // Lets pending window events run. The loops call this by time (about every 50 ms of
  // work) and at every file, never after every row.
  virtual void letEventsRun() {}

  // Whether "中止" was pressed since the run started or since stopDeclined().
  virtual bool stopRequested() { return false; }
  // The stop question was answered No: clear the request and enable "中止" again.
  virtual void stopDeclined() {}

  // A line of the log `path` that cannot become a row (no request of the file's format,
  // too long, a value that does not convert). True: the observer has reported it and the
  // line is skipped without asking. False, the default: the run-time error report asks.
  virtual bool skipLine(const QString& /*path*/, const RunFailure& /*failure*/) { return false; }
  // Reading the log `path` has ended, read through, stopped or given up.
  virtual void fileEnded(const QString& /*path*/) {}
};

// For the length of one run: the observer is busy, and a progress window that the run
// showed (shown = true) is taken down again however the run ends.
class ObserverRun {
 public:
  explicit ObserverRun(ImportObserver& observer) : observer_(observer) { observer_.setBusy(true); }
  ~ObserverRun() {
    if (shown) observer_.end();
    observer_.setBusy(false);
  }
  ObserverRun(const ObserverRun&) = delete;
  ObserverRun& operator=(const ObserverRun&) = delete;

  bool shown = false;

 private:
  ImportObserver& observer_;
};
