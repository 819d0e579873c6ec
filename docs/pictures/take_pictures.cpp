// Takes pictures of the analyzer's real windows and dialogs, the way a user meets them,
// for the guide and for checking the look by eye. Run it on a screen with a window
// manager (scripts/run --pictures does, under Xvfb):
//
//   tavrin-pictures OUT_FOLDER LOG_FILE [--windows]
//
// It imports LOG_FILE into a main window at its first-start size, then opens views,
// arranges them, opens the output choice window and the printer dialog, prints a hard
// copy to OUT_FOLDER/hard-copy.pdf, opens the period window, the input box, a message
// box, the file dialogs, the progress window and the version window; then the
// converter's settings window on a made-up server whose log folder holds LOG_FILE, its
// manual conversion window, its folder picker and its version window. It saves the
// whole screen after each step as OUT_FOLDER/NN-name.png. Every dialog is answered by
// the program itself. With --windows each picture holds only the window in front (with
// its open menu), as the guide shows them.

#include "analyzer/reports/frmSyukeiG.h"
#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/output/frmCSV.h"
#include "analyzer/output/hard_copy.h"
#include "analyzer/shell/PrgFrm.h"
#include "analyzer/shell/frmConnect.h"
#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "analyzer/store/session.h"
#include "analyzer/store/stored_db.h"
#include "common/settings_store.h"
#include "converter/clock.h"
#include "converter/frmAbout.h"
#include "converter/frmConv.h"
#include "converter/frmDir.h"
#include "converter/frmLog.h"
#include "platform/ui/qt_app_look.h"
#include "platform/ui/qt_prompter.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextStream>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString g_out;
int g_count = 0;
bool g_windowsOnly = false;

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}

void shoot(const QString& name) {
  settle(600);
  const QString path = g_out + QStringLiteral("/%1-%2.png").arg(++g_count, 2, 10, QChar(u'0')).arg(name);
  QScreen* sc = QGuiApplication::primaryScreen();
  if (!sc) return;
  QPixmap shot = sc->grabWindow(0);
  if (g_windowsOnly) {
    QWidget* front = QApplication::activeModalWidget();
    if (!front) front = QApplication::activeWindow();
    QRect area = front ? front->frameGeometry() : QRect();
    if (QWidget* popup = QApplication::activePopupWidget()) area = area.united(popup->frameGeometry());
    area = area.intersected(shot.rect());
    if (!area.isEmpty()) shot = shot.copy(area);
  }
  // Smallest files: the pictures are kept in the sources.
  shot.save(path, "PNG", g_windowsOnly ? 0 : -1);
  std::printf("%s\n", qPrintable(path));
  std::fflush(stdout);
}

// Once the next modal window is up: its picture, then `answer` closes it.
void onNextModal(const QString& name, std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, [poll, name, answer] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    shoot(name);
    answer(w);
  });
  poll->start();
}

void cancel(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
}

// A made-up server, so that the pictures show tidy folders. By default it lies inside
// the output folder: srv/www/logs holds the log, opt/tavrin our own convlog, data a
// saved database. TAVRIN_PICTURES_HOME (a neutral home such as /home/user, where logs/
// and data/ are made) and TAVRIN_PICTURES_BIN (the installed programs' folder, holding
// convlog) put them where an installed program has them.
QString picturesHome() { return qEnvironmentVariable("TAVRIN_PICTURES_HOME"); }
QString serverRoot() { return g_out + QStringLiteral("/server"); }
QString serverLogs() {
  return picturesHome().isEmpty() ? serverRoot() + QStringLiteral("/srv/www/logs") : picturesHome() + QStringLiteral("/logs");
}
QString serverInstall() {
  const QString bin = qEnvironmentVariable("TAVRIN_PICTURES_BIN");
  return bin.isEmpty() ? serverRoot() + QStringLiteral("/opt/tavrin") : bin;
}
QString serverData() {
  return picturesHome().isEmpty() ? serverRoot() + QStringLiteral("/data") : picturesHome() + QStringLiteral("/data");
}

// Returns the log as it lies on the server: the one every window opens.
QFileInfo makeServer(const QFileInfo& log) {
  QDir(serverRoot()).removeRecursively();
  for (const QString& d : {serverRoot(), serverLogs(), serverInstall(), serverData()}) QDir().mkpath(d);
  const QString placed = serverLogs() + u'/' + log.fileName();
  QFile::remove(placed);
  QFile::copy(log.absoluteFilePath(), placed);
  const QString convlog = serverInstall() + QStringLiteral("/convlog");
  if (!QFileInfo::exists(convlog))
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/convlog"), convlog);
  return QFileInfo(placed);
}

frmDataGrid* currentList(frmMain& w);

// The connection window filled in and tried, then a list window over the server's rows
// (TAVRIN_PICTURES_SERVER names a server whose database "tavrin" holds the log).
void serverPictures(frmMain& w, const QString& url) {
  auto* poll = new QTimer;
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, [poll, url] {
    QWidget* front = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(front)) {
      box->button(QMessageBox::Ok)->click();
      return;
    }
    auto* c = dynamic_cast<frmConnect*>(front);
    if (!c || !c->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    c->cboServer->setEditText(url);
    c->txtDatabase->setText(QStringLiteral("tavrin"));
    c->cmdTest->click();
    QElapsedTimer t;
    t.start();
    while (c->busy() && t.elapsed() < 15000) settle(100);
    shoot(QStringLiteral("connect-window"));
    c->cmdOk->click();
  });
  poll->start();
  w.ConnectCommand();
  settle(1500);
  if (frmDataGrid* list = currentList(w)) qobject_cast<QMdiSubWindow*>(list->parentWidget())->showMaximized();
  settle(1500);
  shoot(QStringLiteral("server-list"));
  // "閉じる" asks first whether to close the windows.
  onNextModal(QStringLiteral("close-question"), [](QWidget* m) {
    if (auto* box = qobject_cast<QMessageBox*>(m)) box->button(QMessageBox::Ok)->click();
  });
  w.CloseCommand();
  settle(300);
}

// The converter on the made-up server: the registry names its convlog and its log
// folder. Nothing of the user's is read or written.
void converterPictures() {
  const QString logs = serverLogs();
  const QString registry = serverRoot() + QStringLiteral("/machine-registry.ini");
  {
    QFile f(registry);
    if (!f.open(QIODevice::WriteOnly)) return;
    QTextStream out(&f);
    const QString key = QStringLiteral("CurrentControlSet/Services/W3SVC/Parameters/");
    out << "[SYSTEM]\n"
        << key << "MajorVersion=6\n"
        << key << "InstallPath=" << serverInstall() << "\n"
        << key << "LogFileDirectory=" << logs << "\n";
  }
  qputenv("TAVRIN_MACHINE_REGISTRY", QFile::encodeName(registry));

  const QString ownDir = QCoreApplication::applicationDirPath();
  conv::SystemClock clock;
  conv::ConvWindowHooks hooks;
  conv::frmConv w({ownDir, ownDir + QStringLiteral("/pellimor"), QStringLiteral("/"), ownDir}, hooks, clock,
                  [] { return false; });
  w.startUp();
  settle(300);
  // A conversion type and the daily run chosen, as before "確定".
  if (auto* types = w.findChild<QComboBox*>(QStringLiteral("cmbTyp4"))) types->setCurrentIndex(2);
  if (auto* daily = w.findChild<QRadioButton*>(QStringLiteral("optTime1"))) daily->setChecked(true);
  shoot(QStringLiteral("converter-settings"));

  {
    onNextModal(QStringLiteral("converter-manual"), cancel);
    conv::ConvSettings chosen = w.settings();
    chosen.convtyp = 2;
    chosen.loglocate = logs;
    chosen.convlocate = logs + QStringLiteral("/convlog");
    conv::frmLog manual(chosen, w.convKind(), w.runner(), &w);
    manual.exec();
  }
  {
    onNextModal(QStringLiteral("converter-folder"), cancel);
    conv::frmDir dir(logs, &w);
    dir.exec();
  }
  {
    onNextModal(QStringLiteral("converter-about"), cancel);
    conv::frmAbout about(&w);
    about.exec();
  }
  w.endProgram();
  w.hide();
  qunsetenv("TAVRIN_MACHINE_REGISTRY");
}

frmDataGrid* currentList(frmMain& w) {
  QMdiSubWindow* sub = w.mdiArea()->currentSubWindow();
  return sub ? qobject_cast<frmDataGrid*>(sub->widget()) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  ui::applyJapaneseLook(app);
  ui::QtPrompter prompter;
  ui::installPrompter(&prompter);
  const QStringList args = QCoreApplication::arguments();
  g_windowsOnly = args.size() == 4 && args[3] == QStringLiteral("--windows");
  if (args.size() != 3 && !g_windowsOnly) {
    std::fprintf(stderr, "usage: tavrin-pictures OUT_FOLDER LOG_FILE [--windows]\n");
    return 2;
  }
  g_out = args[1];
  QDir().mkpath(g_out);
  const QFileInfo given(args[2]);

  Session session;
  InitSession(session, QCoreApplication::applicationDirPath());
  SettingsStore::setAppDir(UserFilesDir(session.appDir));

  const QFileInfo log = makeServer(given);
  frmMain w(std::move(session));
  w.showAtStart();
  settle(500);
  w.openCommandLine({log.absoluteFilePath()});
  shoot(QStringLiteral("main-window"));

  // A second list window, then the arrangements of the ｳｨﾝﾄﾞｳ menu.
  w.ToolCmdClick(1);
  w.menuItem(QStringLiteral("mnuWindowTileV"))->trigger();
  shoot(QStringLiteral("tiled-side-by-side"));
  w.menuItem(QStringLiteral("mnuWindowTileH"))->trigger();
  shoot(QStringLiteral("tiled-one-above-other"));
  w.ToolCmdClick(4);
  w.menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
  shoot(QStringLiteral("cascaded"));

  // The access error view, maximized and sorted by its status column.
  if (frmDataGrid* errors = currentList(w)) {
    qobject_cast<QMdiSubWindow*>(errors->parentWidget())->showMaximized();
    for (int c = 0; c < errors->grid()->model()->columnCount(); ++c)
      if (errors->grid()->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ｻｰﾋﾞｽ状態"))
        errors->sortByColumn(c);
  }
  shoot(QStringLiteral("errors-sorted"));

  // The three tally windows over the access error view, each closed again.
  if (frmDataGrid* errors = currentList(w)) {
    const std::pair<int, const char*> tallies[] = {{0, "url-tally"}, {3, "client-url-tally"}, {1, "url-date-tally"}};
    for (const auto& [button, name] : tallies) {
      // The cross tab once more scrolled to its right end: its row headings stay.
      onNextModal(QString::fromLatin1(name), [button = button](QWidget* tally) {
        if (button == 3)
          if (auto* grid = tally->findChild<QTableView*>()) {
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
            shoot(QStringLiteral("client-url-tally-scrolled"));
          }
        cancel(tally);
      });
      errors->cmdQ[std::size_t(button)]->click();
    }
  }

  // The weekday and hour charts over the first list window, the whole log, in averages.
  if (auto* first = qobject_cast<frmDataGrid*>(w.mdiArea()->subWindowList().value(0)->widget())) {
    onNextModal(QStringLiteral("weekday-hour-tally"), [](QWidget* chart) {
      if (auto* g = dynamic_cast<frmSyukeiG*>(chart)) {
        g->Option1_1->setChecked(true);
        g->cmdSh->click();
        shoot(QStringLiteral("weekday-hour-tally-averages"));
      }
      cancel(chart);
    });
    first->cmdQ[2]->click();
  }

  // "出力": the choice window with the CSV choice and a name, then the printer dialog,
  // then the hard copy of the maximized list window printed to a PDF file.
  if (frmDataGrid* errors = currentList(w)) {
    auto* opener = new QTimer;
    opener->setInterval(100);
    QObject::connect(opener, &QTimer::timeout, [opener] {
      auto* c = qobject_cast<frmCSV*>(QApplication::activeModalWidget());
      if (!c || !c->isVisible()) return;
      opener->stop();
      opener->deleteLater();
      c->Opt[1]->click();
      c->cmbFile->setEditText(QStringLiteral("report.csv"));
      shoot(QStringLiteral("output-choice"));
      c->reject();
    });
    opener->start();
    errors->cmdPrn->click();
    settle(300);

    onNextModal(QStringLiteral("printer-dialog"), cancel);
    OutputTarget t;
    t.window = errors;
    t.maximizeStep = true;
    RunHardCopy(t);

    // The same hard copy with "print to file" chosen, white backgrounds and all.
    struct PdfChosen : ui::QtPrompter {
      bool choosePrinter(QPrinter& p) override {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(g_out + QStringLiteral("/hard-copy.pdf"));
        return true;
      }
    } pdf;
    ui::Prompter* screen = ui::installPrompter(&pdf);
    t.whiten = {errors->Frame1, errors->Check1, errors->cmdPrn, errors->cmdCancel};
    RunHardCopy(t);
    ui::installPrompter(screen);
    std::printf("%s\n", qPrintable(g_out + QStringLiteral("/hard-copy.pdf")));
  }

  // The 表示 menu with the switch on, and the ｳｨﾝﾄﾞｳ menu's list.
  w.check1()->setChecked(true);
  settle(300);
  for (const char* name : {"mnuView", "mnuWindow"}) {
    auto* menu = w.findChild<QMenu*>(QString::fromLatin1(name));
    menu->popup(w.mapToGlobal(QPoint(w.width() / 3, 60)));
    shoot(QString::fromLatin1(name) == QStringLiteral("mnuView") ? QStringLiteral("view-menu") : QStringLiteral("window-menu"));
    menu->hide();
  }
  w.check1()->setChecked(false);
  settle(300);

  // The two option windows and the network tools.
  const std::pair<const char*, const char*> windows[] = {{"mnuOptDisplay", "display-options"},
                                                         {"mnuOptTally", "tally-options"},
                                                         {"mnuToolPing", "ping-window"},
                                                         {"mnuToolTracert", "tracert-window"}};
  for (const auto& [item, name] : windows) {
    onNextModal(QString::fromLatin1(name), cancel);
    w.menuItem(QString::fromLatin1(item))->trigger();
  }

  onNextModal(QStringLiteral("period-window"), cancel);
  w.ToolCmdClick(5);
  onNextModal(QStringLiteral("input-box"), cancel);
  w.ToolCmdClick(3);

  // Opening a log closes the work after asking; then the file dialog. The database
  // dialog opens on a folder that holds the work saved.
  SaveDbAs(w.session(), serverData() + u'/' + log.completeBaseName() + QStringLiteral(".mdb"));
  w.session().prefs.dataPath = log.absolutePath() + u'/';
  w.session().prefs.dataPath2 = serverData() + u'/';
  onNextModal(QStringLiteral("message-box"), [](QWidget* m) {
    if (auto* box = qobject_cast<QMessageBox*>(m)) box->button(QMessageBox::Ok)->click();
    onNextModal(QStringLiteral("open-log-dialog"), cancel);
  });
  w.LogOpen(0);
  onNextModal(QStringLiteral("open-mdb-dialog"), cancel);
  w.MdbOpen(0);

  {
    PrgFrm progress(&w);
    progress.begin();
    progress.setLabel1(log.absoluteFilePath());
    progress.setLabel2(QStringLiteral("読込ﾃﾞｰﾀ数  187"));
    progress.setProgress(50);
    shoot(QStringLiteral("progress-window"));
    progress.end();
  }

  onNextModal(QStringLiteral("about-window"), cancel);
  w.AboutCommand();

  if (const QString url = qEnvironmentVariable("TAVRIN_PICTURES_SERVER"); !url.isEmpty()) serverPictures(w, url);

  w.close();
  settle(300);
  converterPictures();
  QDir(serverRoot()).removeRecursively();

  ui::installPrompter(nullptr);
  return 0;
}
