#include "converter/version_check.h"

#include "platform/system/process_start.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace conv {

double leadingVersionNumber(const QString& text) {
  static const QRegularExpression re(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

double Verchk(const QString& exePath, int timeoutMs) {
  struct Wait {
    QEventLoop loop;
    QByteArray out;
    bool ended = false;
  };
  // Callbacks may come after a timed-out wait has returned: they hold the state, not the frame.
  auto w = std::make_shared<Wait>();
  sys::ProcessWatch watch;
  watch.output = [w](const QByteArray& bytes) {
    if (w->out.size() < 4096) w->out.append(bytes);
  };
  watch.done = [w](const sys::ProcessOutcome&) {
    w->ended = true;
    w->loop.quit();
  };
  auto stopper = std::make_shared<sys::ProcessStopper>();
  watch.stopper = stopper;
  sys::processStarter().startWatched(exePath, {QStringLiteral("--version")}, std::move(watch));
  if (!w->ended) {
    QTimer::singleShot(timeoutMs, &w->loop, [w] { w->loop.quit(); });
    w->loop.exec();
  }
  if (!w->ended) {
    // Given up on: the program is ended, not left behind to run on unwatched.
    if (stopper->kill) stopper->kill();
    return 0;
  }
  const QString first = QString::fromLocal8Bit(w->out).section(u'\n', 0, 0);
  return leadingVersionNumber(first);
}

QString versionNumberText(double v) { return QString::number(v, 'g', 10); }

}  // namespace conv
