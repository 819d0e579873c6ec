#pragma once
// The record of every conversion: convlog runs without a window of its own, so its
// outcome would otherwise be lost. One line a run; the file keeps to a size limit by
// dropping its older half.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace conv {

class RunLog {
 public:
  static constexpr qint64 kMaxBytes = 1024 * 1024;

  // $XDG_STATE_HOME/Tavrin Convert/runs.log (default ~/.local/state/...).
  static QString defaultPath();

  explicit RunLog(QString path = defaultPath(), qint64 maxBytes = kMaxBytes);

  QString path() const { return path_; }
  // Appends one line: start time, command text, outcome, the last lines of the error
  // output. False when it could not be written (the conversion itself is not affected).
  bool append(const QDateTime& start, const QString& command, const QString& outcome, const QByteArray& errorOutput);
  // Why the last append failed, naming the file; empty after one that went through.
  QString errorText() const { return error_; }

 private:
  bool dropOlderHalf();

  bool fail(const QString& why);

  QString path_;
  qint64 maxBytes_;
  QString error_;
};

// The last `lines` non-empty lines of a program's error output on one line, " / " apart.
QString errorTail(const QByteArray& errorOutput, int lines = 5);

}  // namespace conv
