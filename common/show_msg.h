#pragma once
// Message boxes and the run-time error report, both through the prompt seam.

#include "platform/ui/run_failure.h"

#include <QString>

// Modal message box; `style` is the two-digit code (tens: icon, ones: buttons).
// Returns the pressed button number (1 OK ... 7 No).
int ShowMsg(const QString& title, const QString& text, int style);

// Outcome of the run-time error report inside a guarded loop.
enum ErrReport { ErrRetry = 0, ErrSkip = 1, ErrGiveUp = 2, ErrPassOn = 3 };

// Shows "実行時ｴﾗｰが発生しました" with the failure's place and reason (Abort, Retry,
// Ignore) and maps the answer: OK or Retry → retry, Ignore → skip, Abort or Cancel →
// give up, anything else → pass the error on.
int RunErrReport(const RunFailure& failure);
// The same for a failure known only by its text.
int RunErrReport(const QString& description);
