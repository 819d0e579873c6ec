#include "analyzer/cli/batch_prompter.h"

#include "analyzer/cli/commands.h"

#include <cstdio>

namespace cli {

void complain(const QString& text) {
  const QByteArray line = "tavrin-cli: " + text.toUtf8() + "\n";
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  std::fflush(stderr);
}

int BatchPrompter::message(const QString& title, const QString& text, int style) {
  const ui::MsgStyle s = ui::decodeStyle(style);
  QString flat = text;
  flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  flat.replace(u'\n', u' ');
  int answer = ui::ButtonOk;
  QString what;
  if (s.buttons.contains(ui::ButtonIgnore)) {
    // The reason without the place ("file 12行目: ") it happened at.
    const qsizetype at = text.indexOf(QStringLiteral("行目: "));
    const QString reason = at >= 0 ? text.mid(at + 4) : text;
    sameReason_ = reason == lastReason_ ? sameReason_ + 1 : 1;
    lastReason_ = reason;
    if (sameReason_ > kMaxSameFailures) {
      complain(QStringLiteral("giving up: the same failure came back %1 times in a row: ").arg(kMaxSameFailures) + reason);
      gaveUp_ = true;
      return ui::ButtonAbort;
    }
    answer = ui::ButtonIgnore;
    ++skipped_;
    what = QStringLiteral("skipped: ");
  } else if (s.buttons.contains(ui::ButtonNo)) {
    // The closing line asks whether to stop everything; the answer is always no.
    const qsizetype cut = flat.lastIndexOf(QStringLiteral(" 処理を中断する場合は"));
    if (cut > 0) flat.truncate(cut);
    answer = ui::ButtonNo;
    ++refused_;
    what = QStringLiteral("skipped: ");
  } else if (s.buttons.contains(ui::ButtonCancel)) {
    answer = ui::ButtonCancel;
  } else if (!s.buttons.isEmpty()) {
    answer = s.buttons.first();
  }
  complain(what + title + QStringLiteral(": ") + flat);
  return answer;
}

}  // namespace cli
