#pragma once
// Which convlog is installed: its version decides the command lines it understands.

#include <QString>

#include <functional>

namespace conv {

// The leading decimal number of a version text: "5.0.2195.1" gives 5, "4.02.0622" 4.02,
// "convlog 6.0 (...)" 6. Text before the first digit is skipped; no digit gives 0.
double leadingVersionNumber(const QString& text);

// Runs `exePath --version` (no shell) and hands the number of the first line it prints to
// `done`, once, from the event loop or at once when the program cannot be started. A
// program that cannot be started, prints no version or does not answer within
// `timeoutMs` gives 0, and is ended. Nothing waits here: the caller goes on meanwhile.
void Verchk(const QString& exePath, std::function<void(double)> done, int timeoutMs = 5000);

// A number in its shortest decimal form: 5, 4.02.
QString versionNumberText(double v);

}  // namespace conv
