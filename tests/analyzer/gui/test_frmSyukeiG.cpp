#include "analyzer/reports/bar_chart_gui.h"
#include "analyzer/reports/frmSyukeiG.h"
#include "common/settings_store.h"
#include "tests/analyzer/gui/tally_gate.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Empty texts, no bars, and nothing to print or write.
void expectNoFigures(const frmSyukeiG& g) {
  EXPECT_FALSE(g.hasFigures());
  EXPECT_EQ(g.lbYobi->text(), QString());
  EXPECT_EQ(g.lbAv->text(), QString());
  for (QLabel* l : g.lbCnt) EXPECT_EQ(l->text(), QString());
  for (QLabel* l : g.lbCnt2) EXPECT_EQ(l->text(), QString());
  for (double top : g.weekdayChart->tops()) EXPECT_EQ(top, kWeekdayBase);
  for (double top : g.hourChart->tops()) EXPECT_EQ(top, kHourBase);
  EXPECT_FALSE(g.cmdPrn->isEnabled());
}

// Opens the window as the main window does and lets its first run come back.
void openAndRun(frmSyukeiG& g) {
  g.start();
  g.show();
  settle(g);
}

}  // namespace

TEST(frmSyukeiG, RunsOverTheViewAndSwitchesModesOnlyOnRerun) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(2));
  frmSyukeiG g(w.host, w.state);
  openAndRun(g);
  EXPECT_EQ(g.windowTitle(), QStringLiteral("曜日＆時間帯別ｱｸｾｽ集計表"));
  EXPECT_EQ(g.Frame1->title(), QStringLiteral("集計対象：全ｱﾄﾞﾚｽ"));
  // The sample: two requests on Sunday the 5th, two on Monday, two on Tuesday, one per hour
  // from 9 to 14.
  EXPECT_TRUE(g.lbYobi->text().startsWith(QStringLiteral("件数 = 6 ： 2003/01/05(日)～2003/01/07(火) ： 3日間")))
      << g.lbYobi->text().toStdString();
  EXPECT_EQ(g.lbCnt[0]->text(), QStringLiteral("2"));
  EXPECT_EQ(g.lbCnt[6]->text(), QStringLiteral("0"));
  EXPECT_EQ(g.lbCnt2[9]->text(), QStringLiteral("1"));
  EXPECT_EQ(g.lbAv->text(), QString());
  EXPECT_EQ(g.weekdayChart->tops()[0], 300);
  EXPECT_EQ(g.weekdayChart->tops()[6], 1700);

  // Choosing averages changes nothing until "再実行".
  g.Option1_1->setChecked(true);
  EXPECT_TRUE(g.cmdSh->isDefault());
  EXPECT_EQ(g.lbCnt2[9]->text(), QStringLiteral("1"));
  g.cmdSh->click();
  settle(g);
  EXPECT_EQ(g.lbCnt2[9]->text(), QStringLiteral("0.3"));  // 1 over 3 days
  EXPECT_EQ(g.lbCnt[0]->text(), QStringLiteral("2"));      // 2 over the one Sunday
  EXPECT_EQ(g.lbAv->text(), QStringLiteral("(１日平均 2 件）"));
  g.cmdCancel->click();
}

TEST(frmSyukeiG, AnEmptyPatternStopsTheRunBeforeAnyQuery) {
  ViewWorld w;
  ASSERT_TRUE(w.open(ViewAll));
  w.state.curViewKind = ViewErrors;
  w.state.tallyRequest = {2, ViewErrors, TargetSpecified, QStringLiteral("  ")};
  frmSyukeiG g(w.host, w.state);
  w.env.prompter().expectMessage(QStringLiteral("実行ｴﾗｰ"), ui::ButtonOk, 10);
  openAndRun(g);
  // No run, no figures.
  ASSERT_TRUE(w.env.prompter().allAnswered());
  EXPECT_EQ(g.Frame1->title(), QStringLiteral("集計対象：ｱｸｾｽｴﾗｰ"));
  expectNoFigures(g);
  // "出力" reached anyway is refused before its choice window.
  w.env.prompter().expectMessage(QStringLiteral("出力"), ui::ButtonOk, 30);
  g.output();
  ASSERT_TRUE(w.env.prompter().allAnswered());
  EXPECT_TRUE(w.env.prompter().asked().last().text.startsWith(QStringLiteral("集計結果がありません。")));

  // A pattern given later runs and goes into this window's history at close.
  g.cmbTarget1->setEditText(QStringLiteral("/missing*"));
  g.cmdSh->click();
  settle(g);
  EXPECT_TRUE(g.hasFigures());
  EXPECT_TRUE(g.cmdPrn->isEnabled());
  EXPECT_TRUE(g.lbYobi->text().startsWith(QStringLiteral("件数 = 1 ： "))) << g.lbYobi->text().toStdString();
  EXPECT_EQ(g.tally().requests, 1);

  // A rerun refused again keeps the last figures, on screen and for "出力" alike.
  g.cmbTarget1->setEditText(QString());
  w.env.prompter().expectMessage(QStringLiteral("実行ｴﾗｰ"), ui::ButtonOk, 10);
  g.cmdSh->click();
  EXPECT_TRUE(g.hasFigures());
  EXPECT_TRUE(g.cmdPrn->isEnabled());
  EXPECT_EQ(g.tally().requests, 1);
  EXPECT_TRUE(g.lbYobi->text().startsWith(QStringLiteral("件数 = 1 ： ")));
  g.cmbTarget1->setEditText(QStringLiteral("/missing*"));
  g.cmdCancel->click();
  EXPECT_EQ(SettingsStore::analyzer().text(QStringLiteral("TargetURL"), QStringLiteral("URL0")),
            QStringLiteral("/missing*"));
}

// A count that fails and is passed over ("無視") leaves no figures, not a chart of zeros.
TEST(frmSyukeiG, AFailedCountShowsNoFigures) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(2));
  w.host.s.curDbPath = w.env.writeFile("broken.mdb", "not a database at all");
  frmSyukeiG g(w.host, w.state);
  w.env.prompter().expectMessage(QStringLiteral("実行時ｴﾗｰが発生しました"), ui::ButtonIgnore);
  openAndRun(g);
  EXPECT_TRUE(w.env.prompter().allAnswered());
  expectNoFigures(g);
  g.cmdCancel->click();
}

// The count runs in the shown, modal window with its choices off; "閉じる" breaks it off and
// no figures arrive after. A count let through draws the period it was started with.
TEST(frmSyukeiG, TheCountGoesOnInTheShownModalWindowAndClosingBreaksItOff) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(2));
  TallyGate gate;
  auto slow = [&](db::Database& db, const QString& where, sys::BackgroundTask::Stop& stop) {
    if (!gate.pass(stop)) return WeekdayHourTally{};
    return CountWeekdayHour(db, where);
  };
  {
    frmSyukeiG g(w.host, w.state);
    g.setCounter(slow);
    g.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.entered, 0);
    g.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered == 1; }));
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &g);
    for (QWidget* c : std::initializer_list<QWidget*>{g.cmdSh, g.cmdPrn, g.cmbTarget0, g.Option1_0, g.Option1_1})
      EXPECT_FALSE(c->isEnabled());
    g.cmdCancel->click();
    EXPECT_TRUE(gate.sawStop);
    EXPECT_FALSE(g.isVisible());
    QCoreApplication::processEvents();
    expectNoFigures(g);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  gate.entered = 0;
  frmSyukeiG g(w.host, w.state);
  g.setCounter(slow);
  g.start();
  g.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered == 1; }));
  const ViewSpanInfo counted = w.state.viewSpan;
  w.state.viewSpan = ViewSpanInfo{};
  gate.release();
  settle(g);
  w.state.viewSpan = counted;
  EXPECT_TRUE(g.lbYobi->text().startsWith(QStringLiteral("件数 = 6 ： 2003/01/05(日)～2003/01/07(火) ： 3日間")))
      << g.lbYobi->text().toStdString();
  EXPECT_TRUE(g.cmdSh->isEnabled());
  EXPECT_TRUE(g.cmdPrn->isEnabled());

  // A history that cannot be written at the close is told.
  blockSettingsFile(SettingsStore::analyzer().filePath());
  w.env.prompter().expectMessage(QStringLiteral("保存ｴﾗｰ"), ui::ButtonOk, 30);
  g.cmdCancel->click();
  EXPECT_TRUE(w.env.prompter().allAnswered());
}
