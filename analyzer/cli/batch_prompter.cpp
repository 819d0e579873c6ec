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
    answer = ui::ButtonIgnore;
    ++skipped_;
    what = QStringLiteral("skipped: ");
  } else if (s.buttons.contains(ui::ButtonNo)) {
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
