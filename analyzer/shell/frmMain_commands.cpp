// frmMain's commands: opening logs and databases, saving, the tally windows, and the
// commands of the option, tool and help menus. The window's menus and layout are in
// frmMain.cpp.
#include "analyzer/shell/frmMain.h"

#include "analyzer/browse/view_controller_gui.h"
#include "analyzer/options/env_reset.h"
#include "analyzer/options/frmOptions.h"
#include "analyzer/options/frmOptions2.h"
#include "analyzer/reports/frmSyukei.h"
#include "analyzer/reports/frmSyukeiC.h"
#include "analyzer/reports/frmSyukeiC2.h"
#include "analyzer/reports/frmSyukeiG.h"
#include "analyzer/reports/frmReport.h"
#include "analyzer/reports/report_file.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"
#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/shell/PrgFrm.h"
#include "analyzer/shell/frmAbout.h"
#include "analyzer/shell/main_commands.h"
#include "analyzer/shell/startup.h"
#include "analyzer/shell/status_texts.h"
#include "analyzer/store/data_source.h"
#include "analyzer/store/server_open.h"
#include "analyzer/store/stored_db.h"
#include "analyzer/tools/frmPing.h"
#include "analyzer/ui/busy_pointer.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "common/user_folders.h"
#include "common/user_guide.h"
#include "platform/ui/prompter.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QUrl>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace {

// Description and pattern pairs separated by "|", giving four filter positions; position n here
// must match what logPatternOf(n) returns, or the dialog would preselect one filter while offering
// another's pattern.
const QString kLogFilter = QStringLiteral(
    "ﾛｸﾞﾌｧｲﾙ型式 (*.log)|*.log|IIS4-ﾛｸﾞﾌｧｲﾙ型式 (*.log*)|*.log*|全ての型式 (*.*)|*.*|"
    "圧縮ﾛｸﾞﾌｧｲﾙ (*.gz)|*.gz");
const QString kMdbFilter = QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ形式 (*.mdb)|*.mdb");

// The pattern offered as the initial name for a filter position (1-based).
QString logPatternOf(int position) {
  // Callers pass the stored 0-based type plus one, so a stored 1 gives position 2 and "*.log*"; 0,
  // 1 or any position past 4 falls back to "*.log".
  switch (position) {
    case 2: return QStringLiteral("*.log*");
    case 3: return QStringLiteral("*.*");
    case 4: return QStringLiteral("*.gz");
    default: return QStringLiteral("*.log");
  }
}

}  // namespace

// Button 2 builds the chart window directly; 0, 1 and 3 go through TallyFrame, and any other
// number opens nothing. Each window is modal and runs start() before exec(), so this returns only
// once the window is closed.
void frmMain::openTallyWindow(int button) {
  if (button == 2) {
    frmSyukeiG chart(*this, browse_, this);
    chart.setModal(true);
    chart.start();
    chart.exec();
    return;
  }
  std::unique_ptr<TallyFrame> tally;
  switch (button) {
    case 0: tally = std::make_unique<frmSyukei>(*this, browse_, this); break;
    case 1: tally = std::make_unique<frmSyukeiC2>(*this, browse_, this); break;
    case 3: tally = std::make_unique<frmSyukeiC>(*this, browse_, this); break;
    default: return;
  }
  tally->setModal(true);
  tally->start();
  tally->exec();
}

// --- opening files -----------------------------------------------------------------

void frmMain::openCommandLine(const QStringList& arguments) {
  // Result 1 or 2 opens with mode 1, which skips the file dialog, so the open works from what
  // ReadCmdLine left in the session; any other result shows the log dialog only when openFlg is 1.
  switch (ReadCmdLine(session_, arguments)) {
    case 1: LogOpen(1); break;
    case 2: MdbOpen(1); break;
    default:
      if (session_.prefs.openFlg == 1) LogOpen(0);
      break;
  }
}

void frmMain::unloadChildren(bool lastFirst) {
  // Creation order, reversed when lastFirst, so the newest window closes first. The QPointer
  // notices a window that deleted itself while closing; one still alive afterwards, even one that
  // refused the close, is deleted here.
  QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::CreationOrder);
  if (lastFirst) std::reverse(list.begin(), list.end());
  for (QMdiSubWindow* w : list) {
    QPointer<QMdiSubWindow> p(w);
    p->close();  // each window runs its own unload steps
    if (p) delete p.data();
  }
}

bool frmMain::closeCurrentWork() {
  // With no list windows there is nothing to lose, so no question is asked. Cancel leaves every
  // window open and returns false, which makes the open commands stop.
  if (mdi_->subWindowList().isEmpty()) return true;
  if (ShowMsg(QStringLiteral("確認"), QStringLiteral("現在作業中のﾃﾞｰﾀを閉じます。"), ui::MsgAskOkCancel) != ui::ButtonOk)
    return false;
  unloadChildren(true);
  return true;
}

void frmMain::runOpen(OpenOutcome (*run)(Session&, ImportObserver&)) {
  OpenOutcome o;
  {
    // The progress frame lives only in this scope, so it is gone before any message box or list
    // window appears; the frame stays disabled during the run so no other command can start
    // mid-import.
    PrgFrm progress(this);
    setEnabled(false);
    o = run(session_, progress);
    progress.end();
    setEnabled(true);
  }
  // Only Opened continues: Ignored does nothing, Stopped switches the view commands off, Aborted
  // closes the main window, Failed shows the error.
  switch (o.kind) {
    case OpenOutcome::Ignored:
      return;
    case OpenOutcome::Stopped:
      toolOn(false);
      return;
    case OpenOutcome::Aborted:
      close();
      return;
    case OpenOutcome::Failed:
      // The command line gets the same box: a failure must not pass unseen.
      ShowMsg(QStringLiteral("ｵｰﾌﾟﾝｴﾗｰ"), OpenErrorText(o.description, o.errorCode), ui::MsgStopOk);
      return;
    case OpenOutcome::Opened:
      break;
  }
  // The import's record count comes first; the list window that opens next writes its
  // own, fuller text over it.
  if (!o.statusText1.isEmpty()) setStatusText(1, o.statusText1);
  // A server keeps its own caption and save state, so only its display is refreshed; index 0 opens
  // view 1 in both branches.
  if (session_.server) {
    showCurrentServer();
    ToolCmdClick(0);
    return;
  }
  ToolCmdClick(0);
  setSaveEnabled(true);
  setCaption(MainCaption(true));
  setStatusText(2, o.statusText2);
}

void frmMain::LogOpen(int mode) {
  if (!closeCurrentWork()) return;
  // By this point the list windows are already closed and the period reset, even if the dialog
  // below is cancelled.
  views_->resetPeriod();
  if (mode == 0) {
    Preferences& p = session_.prefs;
    ui::FileDialogRequest req;
    req.title = QStringLiteral("log形式ﾌｧｲﾙを開く");
    req.filter = kLogFilter;
    // fileTypInd is 0-based and the dialog index 1-based; a stored 3 selects position 4 and starts
    // the name at "*.gz".
    req.filterIndex = p.fileTypInd + 1;
    req.initialPath = p.dataPath + logPatternOf(req.filterIndex);
    req.multiSelect = true;
    // The folder, filter type and file list are stored only when the pick was taken, so a cancel
    // leaves the preferences as they were.
    const OpenDialogPick pick = TakeOpenDialogResult(ui::prompter().openFiles(req));
    if (!pick.taken) return;
    p.fileTypInd = pick.fileTypInd;
    p.dataPath = pick.folder;
    session_.cmdFiles = pick.files;
  }
  // While a server is the current data, the logs go into it.
  runOpen(session_.server ? &ServerLogOpenRun : &LogOpenRun);
}

void frmMain::MdbOpen(int mode) {
  if (!closeCurrentWork()) return;
  views_->resetPeriod();
  if (mode == 0) {
    ui::FileDialogRequest req;
    req.title = QStringLiteral("mdb形式ﾌｧｲﾙを開く");
    req.filter = kMdbFilter;
    req.filterIndex = 1;
    req.initialPath = session_.prefs.dataPath2 + QStringLiteral("*.mdb");
    req.multiSelect = true;
    const OpenDialogPick pick = TakeOpenDialogResult(ui::prompter().openFiles(req));
    if (!pick.taken) return;
    session_.prefs.dataPath2 = pick.folder;
    session_.cmdFiles = pick.files;
  }
  // Yes merges the files into the server unless its login may only read; No ends the server
  // connection and opens the file; Cancel or any other answer does nothing.
  if (session_.server) {
    // The saved databases go into the server, or the file is opened in its place.
    const int answer = ShowMsg(QStringLiteral("mdb形式ﾌｧｲﾙを開く"),
                               QStringLiteral("選んだﾃﾞｰﾀﾍﾞｰｽをｻｰﾊﾞｰ %1 に結合しますか？\r\n"
                                              "「いいえ」でｻｰﾊﾞｰとの接続を終え、ﾌｧｲﾙを開きます。")
                                   .arg(CurrentData(session_).shownName()),
                               ui::MsgAskYesNoCancel);
    if (answer == ui::ButtonYes) {
      if (serverReadOnly_) {
        ShowMsg(QStringLiteral("mdb形式ﾌｧｲﾙを開く"), ReadOnlyReasonText(), ui::MsgInfoOk);
        return;
      }
      runOpen(&ServerMdbMergeRun);
      return;
    }
    if (answer != ui::ButtonNo) return;
    // The picked files are copied and put back around endCurrentData, so they survive whatever it
    // resets in the session.
    const QStringList files = session_.cmdFiles;
    endCurrentData();
    session_.cmdFiles = files;
  }
  runOpen(&MdbOpenRun);
}

void frmMain::SaveCommand() {
  SaveOutcome o;
  {
    // The hourglass only once the copy starts: a question before it gets the arrow.
    std::optional<ui::BusyPointer> busy;
    o = SaveDb(session_, [&] { busy.emplace(); });
  }
  setStatusText(2, o.statusText2);
}

void frmMain::SaveAsCommand() {
  // A server's rows are saved through SaveServerAs, not through the file dialog below.
  if (session_.server) {
    SaveServerAs();
    return;
  }
  ui::FileDialogRequest req;
  req.title = QStringLiteral("名前を付けて保存");
  req.filter = kMdbFilter;
  req.filterIndex = 1;
  req.initialPath = session_.saveDbPath;
  const ui::FileDialogResult r = ui::prompter().saveFile(req);
  // A cancelled dialog, no path, or an empty first path all end the command without saving.
  if (r.cancelled || r.paths.isEmpty() || r.paths.first().isEmpty()) return;
  const SaveOutcome o = SaveDbAs(session_, r.paths.first());
  setStatusText(2, o.statusText2);
}

// --- the report --------------------------------------------------------------------

void frmMain::ReportCommand() {
  const QString title = QStringLiteral("HTMLﾚﾎﾟｰﾄ出力");
  QMdiSubWindow* sub = mdi_->currentSubWindow();
  // The current subwindow counts only if it holds a frmDataGrid showing a view; no subwindow,
  // another kind of window, or ViewNone gets the hint box.
  auto* grid = sub ? qobject_cast<frmDataGrid*>(sub->widget()) : nullptr;
  if (!grid || grid->GetQdat() == ViewNone) {
    ShowMsg(title, QStringLiteral("ﾚﾎﾟｰﾄにする一覧ｳｨﾝﾄﾞｳを選んでください。"), ui::MsgInfoOk);
    return;
  }
  const TallyRequestInfo view = grid->viewRequest();
  ReportJob job;
  job.source = CurrentData(session_);
  const Preferences& prefs = session_.prefs;
  const TargetUrlCondition target =
      BuildTargetUrlCondition(view.targetChoice, view.specifiedUrl, prefs.defaultDocs, prefs.homePageExts);
  // The report's filter combines the view's stored condition, looked up by its kind, with the
  // condition built from the chosen target URL.
  job.request.where = TallyWhere(browse_.viewQuery[view.viewKind].condition, target.condition);
  job.request.viewText = TallyViewText(view.viewKind, prefs.specifiedAddress, normalAccessOnly());
  job.request.targetText = ReportTargetText(view.targetChoice, view.specifiedUrl);
  job.request.allAddressSpan = browse_.viewSpan;

  ui::FileDialogRequest req;
  req.title = title;
  req.filter = QStringLiteral("HTMLﾌｧｲﾙ (*.html)|*.html|すべてのﾌｧｲﾙ (*.*)|*.*");
  req.initialPath = UserFilesDir(session_.appDir) + QStringLiteral("report.html");
  const ui::FileDialogResult r = ui::prompter().saveFile(req);
  if (r.cancelled || r.paths.isEmpty() || r.paths.first().isEmpty()) return;
  job.outPath = r.paths.first();
  // A name with no extension gets ".html": "out" becomes "out.html", while "out.htm" stays as it
  // is.
  if (QFileInfo(job.outPath).suffix().isEmpty()) job.outPath += QStringLiteral(".html");

  frmReport progress(job, this);
  progress.setModal(true);
  progress.start();
  // A report dialog that does not end Accepted skips the question about opening a browser.
  if (progress.exec() != QDialog::Accepted) return;
  if (ShowMsg(title, job.outPath + QStringLiteral(" を作成しました。\r\nﾌﾞﾗｳｻﾞで開きますか？"), ui::MsgAskYesNo) != ui::ButtonYes)
    return;
  // An unset opener counts the same as one that could not open the file, so both show the error
  // box.
  if (!openUrl_ || !openUrl_(QUrl::fromLocalFile(job.outPath)))
    ShowMsg(QStringLiteral("ｴﾗｰ"), CannotOpenText(job.outPath), ui::MsgStopOk);
}

// --- other commands ----------------------------------------------------------------

void frmMain::ToolCmdClick(int index) {
  // Indexes 0 to 4 open views 1 to 5, index 5 opens the period window, and any other index is
  // ignored.
  if (index >= 0 && index < 5)
    views_->openView(index + 1);
  else if (index == 5)
    views_->openPeriodWindow();
}

void frmMain::EnvironmentReset() {
  // When the reset is declined or fails, the program keeps running. Otherwise the flag is set
  // before programEnd_ runs; programEnd_ is called without a check, so setProgramEnd must have
  // been called first.
  if (!ResetEnvironment(SettingsStore::analyzer())) return;
  endedWithoutUnload_ = true;
  programEnd_();
}

// Both windows change the session's values themselves; open list windows take the new
// field flags at their next layout, every other value counts from its next use.
void frmMain::OptionsCommand() {
  frmOptions w(session_.prefs, browse_.fieldFlags, this);
  w.exec();
}

void frmMain::Options2Command() {
  frmOptions2 w(session_, this);
  w.exec();
}

void frmMain::HelpCommand() { OpenGuide(session_.appDir, openUrl_); }

void frmMain::AboutCommand() {
  frmAbout about(this);
  about.exec();
}

void frmMain::ConverterCommand() { StartConverter(session_.appDir); }

void frmMain::PingCommand(bool trace) {
  frmPing w(session_.tempDir, session_.osFamily, openUrl_, this);
  w.prepare(trace ? PingMode::Trace : PingMode::Ping, session_.prefs.pingTarget);
  // The dialog starts from the last target, which is replaced only when the dialog is accepted.
  if (w.exec() == QDialog::Accepted) session_.prefs.pingTarget = w.address();
}
