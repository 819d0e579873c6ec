/*
 * Carries out the batch prompter's answers. Each question's text is flattened to one line and
 * written to standard error after a fixed program prefix. runError counts runs of the same reason
 * and code to choose between skipping and aborting. message answers the generic boxes from the
 * buttons they offer.
 */
#include "analyzer/cli/batch_prompter.h"

#include "analyzer/cli/commands.h"
#include "common/text_utils.h"

#include <cstdio>

namespace cli {

void printText(std::FILE* f, const QString& text) {
  const QByteArray b = text.toUtf8();
  // Writes the UTF-8 bytes without flushing.
  std::fwrite(b.constData(), 1, size_t(b.size()), f);
}

void complain(const QString& text) {
  const QByteArray line = "tavrin-cli: " + text.toUtf8() + "\n";
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  // Flushed at once, so each complaint appears in order even if the run stops right after.
  std::fflush(stderr);
}


int BatchPrompter::runError(const QString& title, const RunFailure& failure) {
  // A failure equal to the last one extends the run; any other starts a new run at 1.
  const bool same = failure.reason == last_.reason && failure.code == last_.code;
  sameFailure_ = same ? sameFailure_ + 1 : 1;
  last_ = failure;
  // With a limit of 100, the 101st identical failure in a row aborts.
  if (sameFailure_ > kMaxSameFailures) {
    complain(QStringLiteral("giving up: the same failure came back %1 times in a row: ").arg(kMaxSameFailures) +
             OneLine(failure.reason));
    gaveUp_ = true;
    return ui::ButtonAbort;
  }
  ++skipped_;
  complain(QStringLiteral("skipped: ") + title + QStringLiteral(": ") + OneLine(failure.text()));
  return ui::ButtonIgnore;
}

int BatchPrompter::message(const QString& title, const QString& text, int style) {
  const ui::MsgStyle s = ui::decodeStyle(style);
  // A failure box that came without its parts is one failure known by its whole text.
  if (s.buttons.contains(ui::ButtonIgnore)) return runError(title, RunFailure{text, {}, {}});
  QString flat = OneLine(text);
  int answer = ui::ButtonOk;
  QString what;
  if (s.buttons.contains(ui::ButtonNo)) {
    // The closing line asks whether to stop everything; the answer is always no.
    const qsizetype cut = flat.lastIndexOf(QStringLiteral(" 処理を中断する場合は"));
    // Cut only when the marker is found after the first character, so a text that begins with it
    // stays whole.
    if (cut > 0) flat.truncate(cut);
    answer = ui::ButtonNo;
    ++refused_;
    what = QStringLiteral("skipped: ");
  } else if (s.buttons.contains(ui::ButtonCancel)) {
    answer = ui::ButtonCancel;
  } else if (!s.buttons.isEmpty()) {
    // Otherwise the first button offered is the answer; a box with no buttons gets OK.
    answer = s.buttons.first();
  }
  complain(what + title + QStringLiteral(": ") + flat);
  return answer;
}

}  // namespace cli
