/*
 * Decides on and starts a ping or trace run for frmPing. PlanPing checks the request in order: an
 * empty address closes the window, while a refused address or a missing program keeps it open with
 * a message. With file output chosen, PlanPing also asks for a save path and tests that path.
 * StartPing then starts the program writing to that file or in a terminal window. When no terminal
 * is found, it writes to a file in tempDir and opens that file once the output is complete.
 */
#include "analyzer/tools/ping_run.h"

#include "analyzer/output/common_dialog.h"
#include "common/show_msg.h"
#include "common/user_guide.h"
#include "platform/system/process_start.h"

#include <QFile>

namespace {

const QString kRefusedTitle = QStringLiteral("ｱﾄﾞﾚｽ指定ｴﾗｰ");
const QString kRunTitle = QStringLiteral("実行ｴﾗｰ");

bool canWrite(const QString& path) {
  QFile f(path);
  // Append keeps what is there until the program replaces it.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  // The open only tests whether the path can be written; the file is left for the started program
  // to fill.
  f.close();
  return true;
}

// Returns r.started and shows the start error text only when the start failed.
bool started(const QString& program, const sys::StartResult& r) {
  if (r.started) return true;
  ShowMsg(kRunTitle, program + QStringLiteral("を起動できませんでした。\r\n") + r.error, ui::MsgStopOk);
  return false;
}

}  // namespace

PingPlan PlanPing(const PingRequest& request, const QString& tempDir) {
  const QString& a = request.address;
  if (a.isEmpty()) return {PingStep::Close, {}};
  if (const QString why = PingAddressProblem(a); !why.isEmpty()) {
    ShowMsg(kRefusedTitle, why + QStringLiteral("\r\nIPｱﾄﾞﾚｽまたはﾄﾞﾒｲﾝ名を指定してください。"), ui::MsgWarnOk);
    return {PingStep::StayOpen, {}};
  }
  const QString program = PingProgramCall(request.mode, request.resolve, a).program;
  // The program is looked up before any dialog, so a missing ping or traceroute is reported before
  // a save path is asked for.
  if (sys::processStarter().findProgram(program).isEmpty()) {
    ShowMsg(kRunTitle, program + QStringLiteral("が見つかりません。\r\nｼｽﾃﾑにｲﾝｽﾄｰﾙしてから実行してください。"), ui::MsgStopOk);
    return {PingStep::StayOpen, {}};
  }
  if (!request.toFile) return {PingStep::Run, {}};

  DialogDefaults d;
  d.title = QStringLiteral("名前を付けて保存");
  d.fileName = PingOutputName(request.mode, a, tempDir);
  d.filter = PingDialogFilter();
  // Index 1 selects the first filter in the list, the text filter.
  d.filterIndex = 1;
  // A result of 0 keeps the window open without any message.
  if (ShowCommonDialog(QStringLiteral("SAVE"), d) == 0) return {PingStep::StayOpen, {}};
  // Tests the path the dialog left in d.fileName, which is also the path returned for the run.
  if (!canWrite(d.fileName)) {
    ShowMsg(QStringLiteral("ﾌｧｲﾙ出力ｴﾗｰ"), d.fileName + QStringLiteral("\r\nに書き込めません。"), ui::MsgStopOk);
    return {PingStep::StayOpen, {}};
  }
  return {PingStep::Run, d.fileName};
}

bool StartPing(const PingRequest& request, const QString& outputPath, const QString& tempDir,
               const std::function<bool(const QUrl&)>& openFile) {
  sys::ProcessStarter& starter = sys::processStarter();
  const ProgramCall call = PingProgramCall(request.mode, request.resolve, request.address);
  if (!outputPath.isEmpty())
    return started(call.program, starter.startToFile(call.program, call.arguments, outputPath));

  // Without an output file, a terminal window is preferred so the user watches the run live.
  if (!starter.findProgram(PingTerminalProgram()).isEmpty()) {
    const ProgramCall console = PingConsoleCall(request.mode, request.resolve, request.address);
    return started(console.program, starter.startDetached(console.program, console.arguments));
  }

  // No terminal to show it in: the output goes to a file that opens when it is complete.
  const QString path = PingOutputName(request.mode, request.address, tempDir);
  ShowMsg(QStringLiteral("ﾌｧｲﾙ出力"),
          QStringLiteral("端末ｳｨﾝﾄﾞｳ（") + PingTerminalProgram() +
              QStringLiteral("）が見つからないため、結果をﾌｧｲﾙに出力し、終了後に開きます。\r\n") + path,
          ui::MsgInfoOk);
  const QUrl url = QUrl::fromLocalFile(path);
  // The lambda captures by value because it runs after StartPing has returned. It opens the
  // finished file, and shows an error only when openFile is set and fails.
  return started(call.program, starter.startToFile(call.program, call.arguments, path, [openFile, url, path] {
                   if (openFile && !openFile(url)) ShowMsg(QStringLiteral("ｴﾗｰ"), CannotOpenText(path), ui::MsgStopOk);
                 }));
}
