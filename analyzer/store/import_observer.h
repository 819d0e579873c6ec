#pragma once
// What a long loop (log import, database merge) tells the progress window, and what it
// asks of it. The progress window implements this; tests and the batch command line
// implement it in a few lines. Every call has a do-nothing default.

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
};
