// The main window's commands on a server: connecting, closing the current data, and
// saving a server's rows into a database file.

#include "analyzer/shell/frmMain.h"

#include "analyzer/browse/view_controller_gui.h"
#include "analyzer/shell/PrgFrm.h"
#include "analyzer/shell/frmConnect.h"
#include "analyzer/shell/status_texts.h"
#include "analyzer/store/server_open.h"
#include "analyzer/store/server_transfer.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QAction>
#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>

void frmMain::ConnectCommand() {
  if (!closeCurrentWork()) return;
  if (const std::optional<ServerConnection> c = frmConnect::ask(this)) openServer(*c);
}

void frmMain::openServer(const ServerConnection& c) {
  views_->resetPeriod();
  UseServer(session_, c.login, c.found.rows, c.found.first, c.found.last);
  serverReadOnly_ = c.found.readOnly;
  showCurrentServer();
  ToolCmdClick(0);
}

void frmMain::showCurrentServer() {
  setSaveEnabled(true);
  setCaption(MainCaption(true));
  setStatusText(1, RecordCountStatusText(session_));
  setStatusText(2, ServerStatusText(session_, serverReadOnly_));
  panels_[1]->setToolTip(serverReadOnly_ ? ReadOnlyReasonText() : QString());
  menuItem(QStringLiteral("mnuFileOpen"))->setEnabled(!serverReadOnly_);
  menuItem(QStringLiteral("mnuFileClose"))->setEnabled(true);
}

void frmMain::CloseCommand() {
  if (!closeCurrentWork()) return;
  endCurrentData();
}

void frmMain::endCurrentData() {
  LeaveServer(session_);
  serverReadOnly_ = false;
  views_->resetPeriod();
  toolOn(false);
  setSaveEnabled(false);
  setCaption(MainCaption(false));
  setStatusText(1, DesignedStatusText());
  setStatusText(2, NoSaveFileText());
  panels_[1]->setToolTip(QString());
  menuItem(QStringLiteral("mnuFileOpen"))->setEnabled(true);
  menuItem(QStringLiteral("mnuFileClose"))->setEnabled(false);
}

// "名前を付けて保存" on a server: the rows of the period on screen into a database file.
void frmMain::SaveServerAs() {
  const QString title = QStringLiteral("名前を付けて保存");
  ui::FileDialogRequest req;
  req.title = title;
  req.filter = QStringLiteral("mdb形式ﾌｧｲﾙ (*.mdb)|*.mdb|すべてのﾌｧｲﾙ (*.*)|*.*");
  req.filterIndex = 1;
  req.initialPath = session_.prefs.dataPath2 + session_.server->database + QStringLiteral(".mdb");
  const ui::FileDialogResult r = ui::prompter().saveFile(req);
  if (r.cancelled || r.paths.isEmpty() || r.paths.first().isEmpty()) return;
  QString path = r.paths.first();
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mdb");
  ServerExportReport report;
  {
    PrgFrm progress(this);
    setEnabled(false);
    try {
      auto server = db::ServerDatabase::connect(*session_.server);
      report = ExportFromServer(*server, browse_.periodCondition, path, QFileInfo::exists(path), progress);
    } catch (const db::DbError& e) {
      report.failure = e.text();
    }
    progress.end();
    setEnabled(true);
  }
  if (!report.failure.isEmpty()) {
    ShowMsg(QStringLiteral("保存ｴﾗｰ"), report.failure, ui::MsgStopOk);
    return;
  }
  if (report.stopped) return;
  ShowMsg(title,
          QStringLiteral("%1 件を %2 に保存しました。").arg(QLocale().toString(report.rows), QDir::toNativeSeparators(path)),
          ui::MsgInfoOk);
}
