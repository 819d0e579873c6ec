#pragma once
// Message boxes and the run-time error report, both through the prompt seam.

#include "platform/ui/prompter.h"
#include "platform/ui/run_failure.h"

#include <QString>

// Modal message box of the given style. Returns the pressed ui::Button.
int ShowMsg(const QString& title, const QString& text, ui::MsgBox style);

// Outcome of the run-time error report inside a guarded loop.
enum ErrReport { ErrRetry = 0, ErrSkip = 1, ErrGiveUp = 2, ErrPassOn = 3 };

// Shows "実行時ｴﾗｰが発生しました" with the failure's place and reason (Abort, Retry,
// Ignore) and maps the answer: OK or Retry → retry, Ignore → skip, Abort or Cancel →
// give up, anything else → pass the error on.
int RunErrReport(const RunFailure& failure);
// The same for a failure known only by its text.
int RunErrReport(const QString& description);
