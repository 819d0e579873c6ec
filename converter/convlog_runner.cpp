#include "converter/convlog_runner.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace conv {

QString RunResult::outcomeText() const {
  if (cutShort) return QStringLiteral("cut short: the program ended while convlog ran");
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
  if (cutShort) return QStringLiteral("%1 %2 の変換は終了時に中断されました。").arg(when, file);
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

struct ConvlogRunner::Running {
  RunResult result;
  bool over = false;  // ended, or logged as cut short
};

ConvlogRunner::ConvlogRunner(QString exeDir, RunLog log)
    : exeDir_(std::move(exeDir)), log_(std::move(log)), quitWatch_(std::make_unique<QObject>()) {
  // Connected before any convlog starts, so this comes ahead of the process layer's own
  // aboutToQuit handler, which stops convlog.
  if (QCoreApplication* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, quitWatch_.get(), [this] { cutShortAll(); });
}

ConvlogRunner::~ConvlogRunner() { cutShortAll(); }

void ConvlogRunner::cutShortAll() {
  const auto running = std::move(running_);
  running_.clear();
  for (const auto& r : running) {
    r->over = true;
    r->result.cutShort = true;
    log_.append(r->result.start, r->result.command.text, r->result.outcomeText(), {});
  }
}

void ConvlogRunner::start(int kind, int type, const QString& outDir, const QString& logFile,
                          std::function<void(const RunResult&)> done) {
  auto r = std::make_shared<Running>();
  r->result.start = QDateTime::currentDateTime();
  r->result.command = buildCommand(exeDir_, kind, type, outDir, logFile, ZoneText());
  running_.push_back(r);
  sys::ProcessWatch watch;
  // `r` first: once it is over, the runner may be gone.
  watch.done = [this, r, done = std::move(done)](const sys::ProcessOutcome& o) {
    if (r->over) return;
    r->over = true;
    std::erase(running_, r);
    r->result.outcome = o;
    log_.append(r->result.start, r->result.command.text, r->result.outcomeText(), o.errorOutput);
    if (done) done(r->result);
  };
  sys::processStarter().startWatched(r->result.command.program, r->result.command.arguments, std::move(watch));
}

}  // namespace conv
