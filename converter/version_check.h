#pragma once
// Which convlog is installed: its version decides the command lines it understands.

#include <QString>

namespace conv {

// The leading decimal number of a version text: "5.0.2195.1" gives 5, "4.02.0622" 4.02,
// "convlog 6.0 (...)" 6. Text before the first digit is skipped; no digit gives 0.
double leadingVersionNumber(const QString& text);

// Runs `exePath --version` (no shell) and reads the first line of what it prints. A
// program that cannot be started, prints no version or does not answer within
// `timeoutMs` gives 0, and is ended.
double Verchk(const QString& exePath, int timeoutMs = 5000);

// A number in its shortest decimal form: 5, 4.02.
QString versionNumberText(double v);

}  // namespace conv
