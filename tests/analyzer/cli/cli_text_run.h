#pragma once
// Runs the built tavrin-cli and gives back its exit status and its output as text.

#include <QProcess>
#include <QString>
#include <QStringList>

struct CliText {
  int exit = -1;  // -1 when the program did not end normally
  QString out, err;
};

inline CliText runCliText(const QStringList& args, int waitMs = 120000) {
  QProcess p;
  p.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"), args);
  p.waitForFinished(waitMs);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}
