#include "platform/ui/prompter.h"

namespace ui {
namespace {

class RefusingPrompter : public Prompter {
 public:
  int message(const QString&, const QString&, int style) override {
    const MsgStyle s = decodeStyle(style);
    if (s.buttons.contains(ButtonCancel)) return ButtonCancel;
    if (s.buttons.contains(ButtonNo)) return ButtonNo;
    if (s.buttons.contains(ButtonAbort)) return ButtonAbort;
    return s.buttons.value(0, ButtonOk);
  }
  std::optional<QString> input(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  FileDialogResult openFiles(const FileDialogRequest&) override { return {}; }
  FileDialogResult saveFile(const FileDialogRequest&) override { return {}; }
};

RefusingPrompter refusing;
Prompter* current = &refusing;

}  // namespace

bool Prompter::choosePrinter(QPrinter&) { return false; }
bool Prompter::chooseColor(QColor&) { return false; }
bool Prompter::chooseFont(QFont&) { return false; }

int Prompter::runError(const QString& title, const RunFailure& failure) {
  return message(title, failure.text(), MsgWarnAbortRetryIgnore);
}

MsgStyle decodeStyle(int style) {
  MsgStyle s;
  if (style < 0 || style > 59) {
    s.buttons = {ButtonOk};
    return s;
  }
  switch (style / 10) {
    case 1: s.icon = MsgIcon::Stop; break;
    case 2: s.icon = MsgIcon::Question; break;
    case 3: s.icon = MsgIcon::Warning; break;
    case 4: s.icon = MsgIcon::Information; break;
    default: s.icon = MsgIcon::None; break;
  }
  switch (style % 10) {
    case 1: s.buttons = {ButtonOk, ButtonCancel}; break;
    case 2: s.buttons = {ButtonAbort, ButtonRetry, ButtonIgnore}; break;
    case 3: s.buttons = {ButtonYes, ButtonNo, ButtonCancel}; break;
    case 4: s.buttons = {ButtonYes, ButtonNo}; break;
    case 5: s.buttons = {ButtonRetry, ButtonCancel}; break;
    default: s.buttons = {ButtonOk}; break;
  }
  return s;
}

Prompter& prompter() { return *current; }

Prompter* installPrompter(Prompter* p) {
  Prompter* old = current;
  current = p ? p : &refusing;
  return old == &refusing ? nullptr : old;
}

}  // namespace ui
