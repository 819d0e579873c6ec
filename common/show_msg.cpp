#include "common/show_msg.h"

#include "platform/ui/prompter.h"

int ShowMsg(const QString& title, const QString& text, int style) {
  return ui::prompter().message(title, text, style);
}

int RunErrReport(const QString& description) {
  switch (ShowMsg(QStringLiteral("実行時ｴﾗｰが発生しました"), description, 32)) {
    case ui::ButtonOk:
    case ui::ButtonRetry: return ErrRetry;
    case ui::ButtonIgnore: return ErrSkip;
    case ui::ButtonAbort:
    case ui::ButtonCancel: return ErrGiveUp;
    default: return ErrPassOn;
  }
}
