#include "converter/run_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace conv {

QString RunLog::defaultPath() {
  QString root = qEnvironmentVariable("XDG_STATE_HOME");
  if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.local/state");
  return root + QStringLiteral("/Tavrin Convert/runs.log");
}

RunLog::RunLog(QString path, qint64 maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

QString errorTail(const QByteArray& errorOutput, int lines) {
  QStringList kept;
  const QStringList all = QString::fromUtf8(errorOutput).split(u'\n');
  for (auto it = all.crbegin(); it != all.crend() && kept.size() < lines; ++it) {
    const QString l = it->trimmed();
    if (!l.isEmpty()) kept.prepend(l);
  }
  return kept.join(QStringLiteral(" / "));
}

bool RunLog::append(const QDateTime& start, const QString& command, const QString& outcome,
                    const QByteArray& errorOutput) {
  QString line = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\t' + command + u'\t' + outcome;
  const QString tail = errorTail(errorOutput);
  if (!tail.isEmpty()) line += u'\t' + tail;
  line.replace(u'\n', u' ');
  const QByteArray bytes = line.toUtf8() + '\n';

  error_.clear();
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("フォルダを作成できません"));
  if (QFileInfo(path_).size() + bytes.size() > maxBytes_ && !dropOlderHalf()) return false;
  QFile f(path_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return fail(f.errorString());
  if (f.write(bytes) != bytes.size() || !f.flush()) return fail(f.errorString());
  return true;
}

bool RunLog::fail(const QString& why) {
  error_ = QStringLiteral("変換の記録を書き込めませんでした：") + path_ + QStringLiteral(" (") + why + u')';
  return false;
}

bool RunLog::dropOlderHalf() {
  QFile in(path_);
  if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
  const QByteArray all = in.readAll();
  in.close();
  // Keep whole lines only: the newer half starts after the first line break past the middle.
  qsizetype from = all.indexOf('\n', all.size() / 2);
  from = from < 0 ? all.size() : from + 1;
  QSaveFile out(path_);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(all.constData() + from, all.size() - from);
  return out.commit() || fail(out.errorString());
}

}  // namespace conv
