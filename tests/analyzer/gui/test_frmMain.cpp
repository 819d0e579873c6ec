#include "analyzer/shell/frmMain.h"

#include "analyzer/shell/PrgFrm.h"
#include "analyzer/shell/startup.h"
#include "common/settings_store.h"
#include "platform/db/engine.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QUrl>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

// `count` lines of one day in the server's log format.
QByteArray logLines(int day, int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    const int t = i * 86399 / qMax(1, count);
    out += QStringLiteral("192.168.1.%1, -, 3/%2/01, %3:%4:%5, W3SVC1, WEB1, 192.168.1.2, 10, 300, 2000, %6, 0, GET, /p%7.htm, -,\r\n")
               .arg(i % 200 + 1)
               .arg(day)
               .arg(t / 3600)
               .arg(t / 60 % 60, 2, 10, QChar('0'))
               .arg(t % 60, 2, 10, QChar('0'))
               .arg(i % 10 == 0 ? 404 : 200)
               .arg(i % 7)
               .toLatin1();
  }
  return out;
}

ui::FileDialogResult picked(const QStringList& paths, int filterIndex = 1) {
  ui::FileDialogResult r;
  r.cancelled = false;
  r.paths = paths;
  r.filterIndex = filterIndex;
  return r;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(env.path("prog"));
    QDir().mkpath(env.path("logs"));
  }
  // A main window as the program's start makes it.
  std::unique_ptr<frmMain> makeWindow() {
    Session s;
    InitSession(s, env.path("prog"));
    SettingsStore::setAppDir(UserFilesDir(s.appDir));
    auto w = std::make_unique<frmMain>(std::move(s));
    w->setProgramEnd([this] { ++programEnds; });
    w->setUrlOpener([this](const QUrl& u) {
      opened << u;
      return true;
    });
    w->show();
    return w;
  }
  // Commands that follow whether data is loaded.
  struct Enabled {
    bool save, saveAs, views, check, period;
  };
  static Enabled enabled(frmMain& w) {
    return {w.menuItem("mnuFileSave")->isEnabled(), w.menuItem("mnuFileSaveAs")->isEnabled(),
            w.toolCmd(0)->isEnabled() && w.toolCmd(4)->isEnabled() && w.menuItem("mnuViewAll")->isEnabled() &&
                w.menuItem("mnuViewErrors")->isEnabled(),
            w.check1()->isEnabled() && w.menuItem("mnuViewNormalOnly")->isEnabled(),
            w.toolCmd(5)->isEnabled() && w.menuItem("mnuViewPeriod")->isEnabled()};
  }
  void importTwo(frmMain& w) {
    const QString a = env.writeFile("logs/ex0320.log", logLines(20, 30));
    const QString b = env.writeFile("logs/ex0321.log", logLines(21, 20));
    env.prompter().expectOpenFiles(picked({a, b}, 3));
    w.menuItem("mnuFileOpen")->trigger();
  }

  TestEnv env;
  int programEnds = 0;
  QList<QUrl> opened;
};

TEST_F(MainWindowTest, AtLoadOnlyTheFileCommandsWork) {
  auto w = makeWindow();
  EXPECT_EQ(w->caption(), "Tavrin");
  EXPECT_EQ(w->statusText(1), "ｽﾃｰﾀｽ");
  EXPECT_EQ(w->statusText(2), "保存ﾌｧｲﾙ名：*****");
  EXPECT_FALSE(w->statusText(3).isEmpty());
  EXPECT_FALSE(w->statusText(4).isEmpty());
  const Enabled e = enabled(*w);
  EXPECT_FALSE(e.save || e.saveAs || e.views || e.check || e.period);
  EXPECT_FALSE(w->toolButton("save")->isEnabled());
  EXPECT_TRUE(w->menuItem("mnuFileOpen")->isEnabled());
  EXPECT_TRUE(w->toolButton("open2")->isEnabled());
  // No converter beside the program: its button and item are off from the start.
  EXPECT_FALSE(w->menuItem("mnuToolConvert")->isEnabled());
  EXPECT_FALSE(w->toolButton("convert")->isEnabled());
  // The option and network tool windows are there from the start.
  for (const char* name : {"mnuOptDisplay", "mnuOptTally", "mnuToolPing", "mnuToolTracert"})
    EXPECT_TRUE(w->menuItem(name)->isEnabled()) << name;
  EXPECT_EQ(w->menuItem("mnuFileOpen")->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(w->menuItem("mnuFileSave")->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_TRUE(w->menuItem("mnuViewToolbar")->isChecked());
  EXPECT_TRUE(w->menuItem("mnuOptEraseBack")->isChecked());
}

TEST_F(MainWindowTest, ImportOfTwoFilesThroughTheDialog) {
  auto w = makeWindow();
  importTwo(*w);
  const ui::FileDialogRequest& req = env.prompter().asked().last().dialog;
  EXPECT_TRUE(req.multiSelect);
  EXPECT_EQ(req.filterIndex, 2);  // "FileTypInd" 1 of a fresh user
  EXPECT_EQ(req.initialPath, env.path("prog/*.log*"));
  EXPECT_EQ(req.filter, "ﾛｸﾞﾌｧｲﾙ型式 (*.log)|*.log|IIS4-ﾛｸﾞﾌｧｲﾙ型式 (*.log*)|*.log*|全ての型式 (*.*)|*.*|圧縮ﾛｸﾞﾌｧｲﾙ (*.gz)|*.gz");

  Session& s = w->session();
  EXPECT_EQ(s.cmdFiles, QStringList({env.path("logs/ex0320.log"), env.path("logs/ex0321.log")}));
  EXPECT_EQ(s.prefs.dataPath, env.path("logs/"));
  EXPECT_EQ(s.prefs.fileTypInd, 2);
  EXPECT_EQ(s.recordCount, 50);
  EXPECT_EQ(s.dataState, 1);
  EXPECT_EQ(s.saveDbPath, env.path("prog/ex0320.mdb"));
  EXPECT_EQ(w->caption(), "Tavrin:");
  EXPECT_TRUE(w->statusText(2).startsWith("保存ﾌｧｲﾙ名：ex0320.mdb（")) << w->statusText(2).toStdString();
  EXPECT_TRUE(w->statusText(1).contains("総ﾚｺｰﾄﾞ数 50件")) << w->statusText(1).toStdString();
  const Enabled e = enabled(*w);
  EXPECT_TRUE(e.save && e.saveAs && e.views && e.check && e.period);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(w->mdiArea()->subWindowList().isEmpty());  // the all-addresses view

  // The next dialog opens where this one was left; the folder and position reach the
  // store at exit.
  env.prompter().expectMessage("確認", 2, 21);  // Cancel keeps the work
  w->LogOpen(0);
  EXPECT_EQ(s.dataState, 1);
  w->close();
  EXPECT_EQ(SettingsStore::analyzer().text("Settings", "dataPath"), env.path("logs/"));
  EXPECT_EQ(SettingsStore::analyzer().number("Settings", "FileTypInd"), 2);
  EXPECT_FALSE(QFile::exists(s.workDbPath()));  // deleted at exit
}

TEST_F(MainWindowTest, StopAnsweredNoThenYes) {
  auto w = makeWindow();
  // Long enough that the run lets events run several times.
  const QString a = env.writeFile("logs/ex0320.log", logLines(20, 15000));
  const QString b = env.writeFile("logs/ex0321.log", logLines(21, 15000));
  // Press "中止" whenever the progress window lets events run and it is enabled;
  // the second press is answered Yes.
  int presses = 0;
  bool disabledWhileRunning = false;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    disabledWhileRunning = disabledWhileRunning || !w->isEnabled();
    auto* prg = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrgFrm*>(t); p && p->isVisible()) return p;
      return static_cast<PrgFrm*>(nullptr);
    }();
    if (prg && prg->stopButton()->isEnabled() && presses < 2) {
      prg->stopButton()->click();
      ++presses;
    }
  });
  presser.start(0);
  env.prompter().expectOpenFiles(picked({a, b}));
  env.prompter().expectMessage("読込中止", 7, 24).expectMessage("読込中止", 6, 24);
  w->LogOpen(0);
  presser.stop();

  EXPECT_EQ(presses, 2);
  EXPECT_TRUE(disabledWhileRunning);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(w->caption(), "Tavrin");
  EXPECT_EQ(w->statusText(1), "ｽﾃｰﾀｽ");
  EXPECT_EQ(w->statusText(2), "保存ﾌｧｲﾙ名：*****");
  EXPECT_EQ(w->session().dataState, 0);
  EXPECT_FALSE(w->session().cancelFlag);
  const Enabled e = enabled(*w);
  EXPECT_FALSE(e.views || e.check || e.period);
  EXPECT_FALSE(e.save);  // a stopped run leaves saving as it was
}

TEST_F(MainWindowTest, StoppedImportAfterDataDisablesViewsKeepsSaving) {
  auto w = makeWindow();
  importTwo(*w);
  // A refused file stops the next run (Yes): the view commands go off, saving stays.
  const QString bad = env.writeFile("logs/notes.log", "first\r\nnot a log line\r\n");
  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({bad}));
  env.prompter().expectMessage("読込ｴﾗｰ", 6, 24);
  w->LogOpen(0);
  const Enabled e = enabled(*w);
  EXPECT_FALSE(e.views || e.check || e.period);
  EXPECT_TRUE(e.save && e.saveAs);
  EXPECT_EQ(w->session().dataState, 1);
  EXPECT_TRUE(w->statusText(2).startsWith("保存ﾌｧｲﾙ名：ex0320.mdb"));
}

TEST_F(MainWindowTest, SizeTextsOfTheSaveFile) {
  auto w = makeWindow();
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{1572864, "保存ﾌｧｲﾙ名：big.mdb（1.5Mﾊﾞｲﾄ）"}, {1048575, "保存ﾌｧｲﾙ名：big.mdb（1023Kﾊﾞｲﾄ）"}};
  for (const auto& c : cases) {
    const QString path = env.writeFile("big.mdb", QByteArray(int(c.bytes), 'x'));
    // A database open in place: saving only refreshes the size shown.
    w->session().dataState = 2;
    w->session().saveDbPath = path;
    w->session().curDbPath = path;
    w->SaveCommand();
    EXPECT_EQ(w->statusText(2), QString::fromUtf8(c.text));
    EXPECT_EQ(QFileInfo(path).size(), c.bytes);
  }
}

TEST_F(MainWindowTest, OpenOneInPlaceThenSaveCopiesNothing) {
  auto w = makeWindow();
  importTwo(*w);
  const QString stored = env.path("data/ex0320.mdb");
  QDir().mkpath(env.path("data"));
  env.prompter().expectSaveFile(picked({stored}));
  w->SaveAsCommand();
  ASSERT_TRUE(QFile::exists(stored));
  const QDateTime written = QFileInfo(stored).lastModified();

  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({stored}));
  w->menuItem("mnuFileOpen2")->trigger();
  const ui::FileDialogRequest& req = env.prompter().asked()[env.prompter().asked().size() - 1].dialog;
  EXPECT_EQ(req.filter, "ﾃﾞｰﾀﾍﾞｰｽ形式 (*.mdb)|*.mdb");
  Session& s = w->session();
  EXPECT_EQ(s.dataState, 2);
  EXPECT_EQ(s.curDbPath, stored);
  EXPECT_EQ(s.saveDbPath, stored);
  EXPECT_EQ(s.recordCount, 50);
  EXPECT_EQ(s.prefs.dataPath2, env.path("data/"));
  EXPECT_TRUE(w->statusText(2).startsWith("保存ﾌｧｲﾙ名：ex0320.mdb（"));
  EXPECT_TRUE(enabled(*w).views);

  QFile::remove(s.workDbPath());
  w->menuItem("mnuFileSave")->trigger();
  EXPECT_EQ(QFileInfo(stored).lastModified(), written);
  EXPECT_FALSE(QFile::exists(s.workDbPath()));
  EXPECT_EQ(QDir(env.path("data")).entryList(QDir::Files), QStringList{"ex0320.mdb"});

  // Save as onto the file that is open: replacing it is confirmed, but nothing is copied.
  env.prompter().expectSaveFile(picked({stored}));
  env.prompter().expectMessage("上書き確認", 6, 24);
  w->SaveAsCommand();
  EXPECT_EQ(QFileInfo(stored).lastModified(), written);
  EXPECT_EQ(QDir(env.path("data")).entryList(QDir::Files), QStringList{"ex0320.mdb"});
}

TEST_F(MainWindowTest, MergeOfThreeWithTheSecondRefused) {
  auto w = makeWindow();
  QDir().mkpath(env.path("data"));
  const QString first = env.path("data/ex0320.mdb"), third = env.path("data/ex0322.mdb");
  importTwo(*w);  // 50 rows
  env.prompter().expectSaveFile(picked({first}));
  w->SaveAsCommand();
  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({env.writeFile("logs/ex0322.log", logLines(22, 7))}));
  w->LogOpen(0);
  env.prompter().expectSaveFile(picked({third}));
  w->SaveAsCommand();
  // A database of someone else's: no table of ours in it.
  const QString bad = env.path("data/other.mdb");
  {
    auto other = db::Database::create(bad);
    other->execute(QStringLiteral("CREATE TABLE other(x INTEGER)"));
    other->execute(QStringLiteral("INSERT INTO other VALUES(1)"));
  }

  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({first, bad, third}));
  env.prompter().expectMessage("読込ｴﾗｰ", 7, 24);  // No: skip it and go on
  w->MdbOpen(0);
  Session& s = w->session();
  EXPECT_EQ(s.dataState, 1);
  EXPECT_EQ(s.curDbPath, s.workDbPath());
  EXPECT_EQ(s.recordCount, 57);
  EXPECT_EQ(s.saveDbPath, env.path("prog/ex0320.mdb"));
  EXPECT_EQ(w->caption(), "Tavrin:");
  EXPECT_TRUE(enabled(*w).views && enabled(*w).save);
}

// 上書き保存 after a merge would replace the first merged file: it asks first, and No
// leaves that file as it was; a file the data was saved to is written without asking.
TEST_F(MainWindowTest, SaveAsksBeforeReplacingAFileTheDataWasNotSavedTo) {
  const auto rowsIn = [](const QString& path) {
    auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    return database->openRecordSet(QStringLiteral("SELECT COUNT(*) FROM WWW"))->value(0).toInt();
  };
  auto w = makeWindow();
  importTwo(*w);  // 50 rows, saved as the first log's name in the program's folder
  const QString a = env.path("prog/ex0320.mdb"), b = env.path("prog/ex0321.mdb");
  ASSERT_EQ(w->session().saveDbPath, a);
  w->menuItem("mnuFileSave")->trigger();
  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({env.writeFile("logs/ex0321.log", logLines(21, 24))}));
  w->LogOpen(0);
  w->menuItem("mnuFileSave")->trigger();
  ASSERT_EQ(rowsIn(a), 50);
  ASSERT_EQ(rowsIn(b), 24);
  ASSERT_TRUE(env.prompter().allAnswered());

  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({a, b}));
  w->MdbOpen(0);
  ASSERT_EQ(w->session().recordCount, 74);
  ASSERT_EQ(w->session().saveDbPath, a);

  env.prompter().expectMessage("上書き確認", 7, 24);  // No
  w->menuItem("mnuFileSave")->trigger();
  EXPECT_EQ(env.prompter().asked().last().text, a + "を上書きしますか？");
  EXPECT_EQ(rowsIn(a), 50);
  EXPECT_EQ(w->session().saveDbPath, a);
  EXPECT_TRUE(w->statusText(2).startsWith("保存ﾌｧｲﾙ名：ex0320.mdb（"));

  env.prompter().expectMessage("上書き確認", 6, 24);  // Yes
  w->menuItem("mnuFileSave")->trigger();
  EXPECT_EQ(rowsIn(a), 74);
  const qsizetype asked = env.prompter().asked().size();
  w->menuItem("mnuFileSave")->trigger();
  EXPECT_EQ(env.prompter().asked().size(), asked);

  // A log whose default save name is taken: the same question.
  env.prompter().expectMessage("確認", 1, 21);
  env.prompter().expectOpenFiles(picked({env.path("logs/ex0320.log")}));
  w->LogOpen(0);
  env.prompter().expectMessage("上書き確認", 7, 24);
  w->menuItem("mnuFileSave")->trigger();
  EXPECT_EQ(rowsIn(a), 74);
  EXPECT_TRUE(env.prompter().allAnswered());
}

TEST_F(MainWindowTest, CommandLineStart) {
  {
    auto w = makeWindow();
    const QString log = env.writeFile("logs/ex0320.log", logLines(20, 12));
    w->openCommandLine({log});
    EXPECT_EQ(w->session().recordCount, 12);
    EXPECT_EQ(w->caption(), "Tavrin:");
  }
  {
    // Nothing usable and "OpenFlg" 1: the log file dialog (cancelled here).
    auto w = makeWindow();
    env.prompter().expectOpenFiles(ui::FileDialogResult{});
    w->openCommandLine({env.path("logs/none.log")});
    EXPECT_EQ(w->session().dataState, 0);
  }
  {
    SettingsStore::analyzer().write("Settings", "OpenFlg", "0");
    auto w = makeWindow();
    w->openCommandLine({});
    EXPECT_EQ(w->caption(), "Tavrin");
  }
}

TEST_F(MainWindowTest, EnvironmentResetEndsWithoutExitSteps) {
  SettingsStore& store = SettingsStore::analyzer();
  store.write("Settings", "MainLeft", "4321");
  store.write("TargetURL0", "URL0", "/a.htm");
  store.write("NotExt", "Flg", "1");
  store.write("Syukei", "HPc", "htm");
  auto w = makeWindow();

  env.prompter().expectMessage("環境設定初期化", 2, 21);
  w->menuItem("mnuOptReset")->trigger();
  EXPECT_EQ(programEnds, 0);

  env.prompter().expectMessage("環境設定初期化", 1, 21);
  w->menuItem("mnuOptReset")->trigger();
  EXPECT_EQ(programEnds, 1);
  EXPECT_TRUE(w->endedWithoutUnload());
  w.reset();  // the window goes without its unload steps

  SettingsStore::resetShared();
  SettingsStore& next = SettingsStore::analyzer();
  EXPECT_EQ(next.text("Settings", "MainLeft", "gone"), "gone");
  EXPECT_EQ(next.text("Syukei", "HPc", "gone"), "gone");
  EXPECT_EQ(next.text("TargetURL0", "URL0"), "/a.htm");
  EXPECT_EQ(next.text("NotExt", "Flg"), "1");
}

TEST_F(MainWindowTest, BarsHelpAndVersionWindow) {
  auto w = makeWindow();
  w->menuItem("mnuViewToolbar")->trigger();
  EXPECT_FALSE(w->toolBar()->isVisible());
  EXPECT_FALSE(w->toolCmd(0)->isVisible());
  EXPECT_FALSE(w->check1()->isVisible());
  EXPECT_FALSE(w->menuItem("mnuViewToolbar")->isChecked());
  w->menuItem("mnuViewStatusBar")->trigger();
  EXPECT_FALSE(w->statusBar()->isVisible());
  w->menuItem("mnuViewToolbar")->trigger();
  EXPECT_TRUE(w->toolCmd(0)->isVisible());

  env.prompter().expectMessage("ｴﾗｰ", 7, 24);  // no guide beside the program; No
  w->menuItem("mnuHelpGuide")->trigger();
  EXPECT_TRUE(opened.isEmpty());
  env.writeFile("prog/tavrin.pdf", "%PDF-1.4\n");
  w->menuItem("mnuHelpGuide")->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(env.path("prog/tavrin.pdf")));

  // The version window is modal; close it as soon as it shows.
  QString version;
  QTimer::singleShot(0, [&] {
    if (QWidget* about = QApplication::activeModalWidget()) {
      version = about->findChild<QLabel*>("lblVersion")->text();
      about->close();
    }
  });
  w->menuItem("mnuHelpAbout")->trigger();
  EXPECT_EQ(version, QStringLiteral("Ver. ") + QStringLiteral(TAVRIN_VERSION));
}

TEST_F(MainWindowTest, EraseBackgroundSwitchAndPlacementAtExit) {
  auto w = makeWindow();
  w->menuItem("mnuOptEraseBack")->trigger();
  EXPECT_EQ(w->session().prefs.prnBackC, 0);
  w->showMaximized();
  w->close();
  SettingsStore& store = SettingsStore::analyzer();
  EXPECT_EQ(store.number("Settings", "WinState"), 2);
  EXPECT_EQ(store.number("Settings", "PrnBackC"), 0);
  EXPECT_EQ(store.text("Settings", "MainLeft", "none"), "none");  // not written while maximized
}

TEST_F(MainWindowTest, ReportOfTheCurrentListWindowThenOpenedInTheBrowser) {
  auto w = makeWindow();
  EXPECT_FALSE(w->menuItem("mnuFileReport")->isEnabled());  // no data, no view
  importTwo(*w);
  ASSERT_TRUE(w->menuItem("mnuFileReport")->isEnabled());
  const QString out = env.path("shared/report");
  QDir().mkpath(env.path("shared"));
  env.prompter().expectSaveFile(picked({out}));
  env.prompter().expectMessage("HTMLﾚﾎﾟｰﾄ出力", ui::ButtonYes, ui::MsgAskYesNo);
  w->menuItem("mnuFileReport")->trigger();
  // The name gets its extension; the page holds the view's figures and opens at Yes.
  QFile page(out + ".html");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains("id=\"requests\" data-value=\"50\"")) << html.left(3000).toStdString();
  EXPECT_TRUE(html.contains("全ｱﾄﾞﾚｽ対象"));
  ASSERT_FALSE(opened.isEmpty());
  EXPECT_EQ(opened.last(), QUrl::fromLocalFile(out + ".html"));
}

}  // namespace
