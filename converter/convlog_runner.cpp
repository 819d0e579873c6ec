#include "converter/convlog_runner.h"

#include <QEventLoop>
#include <QFileInfo>

#include <memory>

namespace conv {

QString RunResult::outcomeText() const {
  switch (outcome.kind) {
    case sys::ProcessOutcome::Exited: return QStringLiteral("exit %1").arg(outcome.exitCode);
    case sys::ProcessOutcome::Crashed: return QStringLiteral("crashed: ") + outcome.error;
    case sys::ProcessOutcome::FailedToStart: break;
  }
  return QStringLiteral("not started: ") + outcome.error;
}

QString RunResult::statusText() const {
  const QString when = start.toString(QStringLiteral("yyyy/MM/dd H:mm"));
  const QString file = command.arguments.isEmpty() ? QString() : QFileInfo(command.arguments.last()).fileName();
  if (ok()) return QStringLiteral("%1 %2 の変換を終了しました。").arg(when, file);
  switch (outcome.kind) {
    case sys::ProcessOutcome::Exited:
      return QStringLiteral("%1 %2 の変換に失敗しました (終了コード %3)。").arg(when, file).arg(outcome.exitCode);
    case sys::ProcessOutcome::Crashed:
      return QStringLiteral("%1 %2 の変換中に convlog が異常終了しました。").arg(when, file);
    case sys::ProcessOutcome::FailedToStart: break;
  }
  return QStringLiteral("%1 convlog を起動できませんでした：%2").arg(when, outcome.error);
}

ConvlogRunner::ConvlogRunner(QString exeDir, RunLog log) : exeDir_(std::move(exeDir)), log_(std::move(log)) {}

RunResult ConvlogRunner::RunConvlog3(int type, const QString& outDir, const QString& logFile) {
  return run(KindIis3, type, outDir, logFile);
}

RunResult ConvlogRunner::RunConvlog4(int type, const QString& outDir, const QString& logFile) {
  return run(KindIis4, type, outDir, logFile);
}

RunResult ConvlogRunner::run(int kind, int type, const QString& outDir, const QString& logFile) {
  RunResult r;
  r.start = QDateTime::currentDateTime();
  r.command = buildCommand(exeDir_, kind, type, outDir, logFile, ZoneText());
  r.outcome = RunAndWait(r.command);
  log_.append(r.start, r.command.text, r.outcomeText(), r.outcome.errorOutput);
  return r;
}

void ConvlogRunner::start(int kind, int type, const QString& outDir, const QString& logFile,
                          std::function<void(const RunResult&)> done) {
  auto r = std::make_shared<RunResult>();
  r->start = QDateTime::currentDateTime();
  r->command = buildCommand(exeDir_, kind, type, outDir, logFile, ZoneText());
  sys::ProcessWatch watch;
  watch.done = [this, r, done = std::move(done)](const sys::ProcessOutcome& o) {
    r->outcome = o;
    log_.append(r->start, r->command.text, r->outcomeText(), r->outcome.errorOutput);
    if (done) done(*r);
  };
  sys::processStarter().startWatched(r->command.program, r->command.arguments, std::move(watch));
}

sys::ProcessOutcome ConvlogRunner::RunAndWait(const CommandLine& command) {
  // Shared with the callbacks, which may come after this returns only if the process
  // layer misbehaves; they must not touch a dead stack frame.
  struct Wait {
    QEventLoop loop;
    bool ended = false;
    sys::ProcessOutcome outcome;
  };
  auto w = std::make_shared<Wait>();
  sys::ProcessWatch watch;
  watch.done = [w](const sys::ProcessOutcome& o) {
    w->outcome = o;
    w->ended = true;
    w->loop.quit();
  };
  sys::processStarter().startWatched(command.program, command.arguments, std::move(watch));
  if (!w->ended) w->loop.exec();
  return w->outcome;
}

}  // namespace conv
