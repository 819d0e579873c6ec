#include "common/show_msg.h"

#include "platform/ui/prompter.h"

int ShowMsg(const QString& title, const QString& text, ui::MsgBox style) {
  return ui::prompter().message(title, text, style);
}

int RunErrReport(const RunFailure& failure) {
  switch (ui::prompter().runError(QStringLiteral("実行時ｴﾗｰが発生しました"), failure)) {
    case ui::ButtonOk:
    case ui::ButtonRetry: return ErrRetry;
    case ui::ButtonIgnore: return ErrSkip;
    case ui::ButtonAbort:
    case ui::ButtonCancel: return ErrGiveUp;
    default: return ErrPassOn;
  }
}

int RunErrReport(const QString& description) {
  return RunErrReport(RunFailure{description, {}, {}});
}
