#pragma once
// Starting other programs: always a program and an argument list, never a shell line
// built from user text. The program installs nothing; the Qt implementation is in use
// until a test installs a recording one, so tests never really run anything.

#include <QString>
#include <QStringList>
#include <functional>

namespace sys {

struct StartResult {
  bool started = false;
  QString error;  // why it did not start; empty when it did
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
  // The full path of the program `name` on PATH; empty when there is none.
  virtual QString findProgram(const QString& name) = 0;
};

// The starter in use.
ProcessStarter& processStarter();
// Installs `p` (not owned; nullptr goes back to the Qt implementation) and returns the
// one it replaces.
ProcessStarter* installProcessStarter(ProcessStarter* p);

}  // namespace sys
