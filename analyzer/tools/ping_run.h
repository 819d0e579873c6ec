#pragma once
// "実行" of the ping and route-trace window, in two halves around the moment the window
// hides: what to do with the typed address (asking for the output file when wanted),
// then starting the program.

#include "analyzer/tools/ping_command.h"

#include <QString>
#include <QUrl>
#include <functional>

struct PingRequest {
  PingMode mode = PingMode::Ping;
  QString address;      // as typed, not trimmed
  bool resolve = true;  // ping only: show names for addresses
  bool toFile = false;  // "ﾌｧｲﾙ出力"
};

enum class PingStep {
  Close,     // empty address: nothing runs
  StayOpen,  // refused, or the save dialog was cancelled; the user was told why
  Run,
};

struct PingPlan {
  PingStep step = PingStep::Close;
  QString outputPath;  // with file output: the file the user chose
};

// Checks the address and that the program is installed, then with file output shows the
// save dialog proposing PingOutputName and checks the chosen file can be written.
PingPlan PlanPing(const PingRequest& request, const QString& tempDir);

// Starts the program and does not wait: into `outputPath` when given, else in a terminal
// window that stays open. Without a terminal program the output goes to
// PingOutputName in `tempDir`, and `openFile` opens it when the program ends; when it
// cannot, the user is told the file's name. False, after a message, when nothing could
// be started.
bool StartPing(const PingRequest& request, const QString& outputPath, const QString& tempDir,
               const std::function<bool(const QUrl&)>& openFile);
