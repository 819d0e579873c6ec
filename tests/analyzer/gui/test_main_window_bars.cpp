// The main window's status bar, tool bar and ｳｨﾝﾄﾞｳ menu as a user meets them, and the
// frames of the dialogs it opens.

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/frmKikan.h"
#include "analyzer/shell/PrgFrm.h"
#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

class MainWindowBars : public ::testing::Test {
 protected:
  void SetUp() override { QDir().mkpath(env.path("prog")); }
  std::unique_ptr<frmMain> makeWindow() {
    Session s;
    InitSession(s, env.path("prog"));
    SettingsStore::setAppDir(UserFilesDir(s.appDir));
    auto w = std::make_unique<frmMain>(std::move(s));
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  // A day of the sample server's log: 20 rows, half of them from private addresses.
  void load(frmMain& w) {
    QByteArray lines;
    for (int i = 0; i < 20; ++i)
      lines += QStringLiteral("%1, -, 3/20/01, 10:%2:00, W3SVC1, WEB1, 192.168.1.2, 10, 300, 2000, 200, 0, GET, /p%3.htm, -,\r\n")
                   .arg(i % 2 ? QStringLiteral("192.168.1.9") : QStringLiteral("61.2.3.4"))
                   .arg(i, 2, 10, QChar(u'0'))
                   .arg(i)
                   .toLatin1();
    w.openCommandLine({env.writeFile("ex0320.log", lines)});
    ASSERT_EQ(w.session().recordCount, 20);
  }
  static QLabel* panel1(frmMain& w) { return w.findChild<QLabel*>(QStringLiteral("sbPanel1")); }

  TestEnv env;
};

}  // namespace

TEST_F(MainWindowBars, StatusTextIsCutAtWholePartsNeverInsideANumber) {
  auto w = makeWindow();
  const QString text =
      QStringLiteral("【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件 ／ 抽出件数 374件（全ｱﾄﾞﾚｽ対象）");
  w->setStatusText(1, text);
  w->setStatusText(2, QStringLiteral("保存ﾌｧｲﾙ名：ex161231.mdb（12.3Mﾊﾞｲﾄ）"));
  int cuts = 0;
  for (int width : {480, 560, 640, 720, 800}) {
    w->resize(width, 400);
    QCoreApplication::processEvents();
    const QString shown = panel1(*w)->text();
    ASSERT_FALSE(shown.isEmpty()) << width;
    if (shown == text) continue;
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << width;
    ++cuts;
    const QString head = shown.chopped(1);
    EXPECT_TRUE(text.startsWith(head)) << shown.toStdString();
    // The text goes on after the cut with something other than the rest of a number.
    if (!head.isEmpty() && head.back().isDigit()) {
      EXPECT_FALSE(text[head.size()].isDigit()) << shown.toStdString();
    }
    EXPECT_LE(panel1(*w)->fontMetrics().horizontalAdvance(shown), panel1(*w)->contentsRect().width()) << width;
  }
  EXPECT_GE(cuts, 2);
  // Whatever shows, the whole text is what the window reports and what the tip shows.
  EXPECT_EQ(w->statusText(1), text);
  EXPECT_EQ(panel1(*w)->toolTip(), text);
  // With room, the first panel takes it and shows the text whole.
  w->resize(1600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel1(*w)->text(), text);
}

TEST_F(MainWindowBars, FirstStartOpensWiderThanDesignedStoredSizeWins) {
  const int designed = twipsToPixels(10410, 96.0);
  {
    auto w = makeWindow();
    EXPECT_GT(w->width(), designed);
  }
  SettingsStore::analyzer().write("Settings", "MainWidth", qint64(9000));
  auto w = makeWindow();
  EXPECT_EQ(w->width(), twipsToPixels(9000, w->logicalDpiX()));
}

TEST_F(MainWindowBars, ToolBarTipsStayOutOfTheStatusBar) {
  auto w = makeWindow();
  w->setStatusText(1, QStringLiteral("総ﾚｺｰﾄﾞ数 374件"));
  for (QAction* a : w->toolBar()->actions()) EXPECT_TRUE(a->statusTip().isEmpty()) << a->objectName().toStdString();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(w->toolCmd(i)->statusTip().isEmpty()) << i;
    EXPECT_FALSE(w->toolCmd(i)->toolTip().isEmpty()) << i;
  }
  // A hover that still asks for a status tip changes nothing.
  QStatusTipEvent tip(QStringLiteral("全ｱﾄﾞﾚｽのﾛｸﾞを表示"));
  QApplication::sendEvent(w->toolCmd(0), &tip);
  EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(panel1(*w)->isVisible());
  EXPECT_EQ(w->statusText(1), QStringLiteral("総ﾚｺｰﾄﾞ数 374件"));
}

TEST_F(MainWindowBars, NormalOnlyMenuItemAndBoxAreOneSwitch) {
  auto w = makeWindow();
  QAction* item = w->menuItem(QStringLiteral("mnuViewNormalOnly"));
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  w->toolOn(true);
  w->check1()->click();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(w->session().prefs.accessViewFlg, 1);
  item->trigger();
  EXPECT_FALSE(w->check1()->isChecked());
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(w->session().prefs.accessViewFlg, 0);
  item->trigger();
  EXPECT_TRUE(w->check1()->isChecked());
}

TEST_F(MainWindowBars, WindowListMarksOnlyTheCurrentAndCascadeShowsEveryCaption) {
  auto w = makeWindow();
  load(*w);
  w->ToolCmdClick(1);  // the private view beside the all-addresses view
  ASSERT_EQ(w->mdiArea()->subWindowList().size(), 2);
  auto* menu = w->findChild<QMenu*>(QStringLiteral("mnuWindow"));
  emit menu->aboutToShow();
  QList<QAction*> entries = menu->actions().mid(5);  // after the four arrangements and a line
  ASSERT_EQ(entries.size(), 2);
  EXPECT_FALSE(entries[0]->isCheckable());  // no empty box
  EXPECT_TRUE(entries[1]->isCheckable() && entries[1]->isChecked());

  w->menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
  QCoreApplication::processEvents();
  const QList<QMdiSubWindow*> subs = w->mdiArea()->subWindowList(QMdiArea::CreationOrder);
  const int titleBar = subs[0]->widget()->geometry().top();
  ASSERT_GT(titleBar, 0);
  EXPECT_GE(subs[1]->geometry().top() - subs[0]->geometry().top(), titleBar);
  EXPECT_FALSE(subs[0]->isMaximized() || subs[1]->isMaximized());
}

TEST(DialogFrames, PeriodAndProgressWindows) {
  TestEnv env;
  BrowseState state;
  frmKikan k(QDate(2003, 1, 5), QDate(2003, 1, 11), state);
  const Qt::WindowFlags kf = k.windowFlags();
  EXPECT_FALSE(kf & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(kf & Qt::WindowCloseButtonHint);
  // Sunday and Saturday keep their colours, and grey out like the others when disabled.
  ASSERT_FALSE(k.Check1[1]->isEnabled());
  for (int i : {1, 7}) {
    const QPalette p = k.Check1[i]->palette();
    EXPECT_NE(p.color(QPalette::Active, QPalette::WindowText), p.color(QPalette::Disabled, QPalette::WindowText)) << i;
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::WindowText),
              k.Check1[2]->palette().color(QPalette::Disabled, QPalette::WindowText)) << i;
  }
  EXPECT_EQ(k.Check1[1]->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));

  PrgFrm progress(nullptr);
  const Qt::WindowFlags pf = progress.windowFlags();
  EXPECT_FALSE(pf & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
  EXPECT_TRUE(pf & Qt::WindowTitleHint);
}
