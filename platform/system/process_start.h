#pragma once
// Starting other programs: always a program and an argument list, never a shell line
// built from user text. The program installs nothing; the Qt implementation is in use
// until a test installs a recording one, so tests never really run anything.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace sys {

struct StartResult {
  bool started = false;
  QString error;  // why it did not start; empty when it did
};

// What a watched program did. A start failure (the program missing or not runnable) is
// told apart from a program that ran and ended badly.
struct ProcessOutcome {
  enum Kind { Exited, Crashed, FailedToStart };
  Kind kind = FailedToStart;
  int exitCode = -1;       // for Exited
  QString error;           // the reason for Crashed and FailedToStart
  QByteArray errorOutput;  // the end of its error output (at most a few KiB)
};

// Lets the caller of a watched start end the program early (a probe that gave up on it).
// The starter fills `kill` in; it does nothing once the program has ended.
struct ProcessStopper {
  std::function<void()> kill;
};

// What the caller of a watched start hears about, always in the event loop.
struct ProcessWatch {
  std::function<void()> started;
  std::function<void(const QByteArray&)> output;  // its standard output, as it comes
  // Called exactly once: after the program ended, or when it could not be started.
  std::function<void(const ProcessOutcome&)> done;
  // Optional: filled in with a way to end the program.
  std::shared_ptr<ProcessStopper> stopper;
};

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts `program` (a name looked up on PATH, or a path) and does not wait for it;
  // it runs on after this program ends.
  virtual StartResult startDetached(const QString& program, const QStringList& arguments) = 0;
  // Starts `program` without a window, its standard and error output written to
  // `outputFile` (replaced). Without `whenDone` it runs on by itself, as a detached
  // program does. With it, the process is kept until it ends and `whenDone` then runs
  // in the event loop; a process still running when this program ends is stopped.
  virtual StartResult startToFile(const QString& program, const QStringList& arguments,
                                  const QString& outputFile, std::function<void()> whenDone = {}) = 0;
  // Starts `program` without a window and with no input, and reports through `watch`.
  // It never waits: `watch.done` comes later from the event loop (or at once when the
  // program cannot be started). A program still running when this program ends is stopped.
  virtual void startWatched(const QString& program, const QStringList& arguments, ProcessWatch watch) = 0;
  // The full path of the program `name` on PATH; empty when there is none.
  virtual QString findProgram(const QString& name) = 0;
};

// The starter in use.
ProcessStarter& processStarter();
// Installs `p` (not owned; nullptr goes back to the Qt implementation) and returns the
// one it replaces.
ProcessStarter* installProcessStarter(ProcessStarter* p);

}  // namespace sys
