#include "converter/version_check.h"

#include "platform/system/process_start.h"

#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace conv {

double leadingVersionNumber(const QString& text) {
  static const QRegularExpression re(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

void Verchk(const QString& exePath, std::function<void(double)> done, int timeoutMs) {
  // The process's callbacks and the timer may each come after the other has answered: they
  // share this state, and only the first of them answers.
  struct Probe {
    QByteArray out;
    std::function<void(double)> done;
    std::shared_ptr<sys::ProcessStopper> stopper = std::make_shared<sys::ProcessStopper>();
    void answer(double v) {
      if (!done) return;
      auto d = std::move(done);
      done = nullptr;
      d(v);
    }
  };
  auto p = std::make_shared<Probe>();
  p->done = std::move(done);
  sys::ProcessWatch watch;
  watch.output = [p](const QByteArray& bytes) {
    if (p->out.size() < 4096) p->out.append(bytes);
  };
  watch.done = [p](const sys::ProcessOutcome&) {
    p->answer(leadingVersionNumber(QString::fromLocal8Bit(p->out).section(u'\n', 0, 0)));
  };
  watch.stopper = p->stopper;
  sys::processStarter().startWatched(exePath, {QStringLiteral("--version")}, std::move(watch));
  if (!p->done) return;
  QTimer::singleShot(timeoutMs, [p] {
    if (!p->done) return;
    // Given up on: the program is ended, not left behind to run on unwatched.
    if (p->stopper->kill) p->stopper->kill();
    p->answer(0);
  });
}

QString versionNumberText(double v) { return QString::number(v, 'g', 10); }

}  // namespace conv
