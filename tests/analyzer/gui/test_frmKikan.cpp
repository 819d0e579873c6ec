#include "analyzer/browse/frmKikan.h"
#include "analyzer/browse/period.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the period window once it is shown modally.
void whenShown(std::function<void(frmKikan*)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<frmKikan*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    act(dialog);
  });
}

}  // namespace

TEST(frmKikan, ListsWeekdaysAndCorrections) {
  TestEnv env;
  BrowseState state;
  frmKikan k(QDate(2003, 1, 5), QDate(2003, 1, 11), state);
  EXPECT_EQ(k.lbAllDay->text(), QStringLiteral("2003/01/05(日)～2003/01/11(土)"));
  EXPECT_EQ(k.Combo1[0]->count(), 7);
  EXPECT_EQ(k.Combo1[0]->currentIndex(), 0);
  EXPECT_EQ(k.Combo1[1]->currentIndex(), 6);
  EXPECT_TRUE(k.Check1[0]->isChecked());
  EXPECT_FALSE(k.Check1[1]->isEnabled());

  // End before start: the "注意" box and the changed list follows the other one.
  k.Combo1[0]->setCurrentIndex(4);
  k.Combo1[1]->setCurrentIndex(2);
  env.prompter().expectMessage(QStringLiteral("注意"), 1, 10);
  emit k.Combo1[1]->activated(2);
  EXPECT_EQ(env.prompter().asked().last().text, QStringLiteral("終了日付は開始日付より前には設定できません。"));
  EXPECT_EQ(k.Combo1[1]->currentIndex(), 4);
  k.Combo1[0]->setCurrentIndex(5);
  env.prompter().expectMessage(QStringLiteral("注意"), 1, 10);
  emit k.Combo1[0]->activated(5);
  EXPECT_EQ(env.prompter().asked().last().text, QStringLiteral("開始日付は終了日付より後には設定できません。"));
  EXPECT_EQ(k.Combo1[0]->currentIndex(), 4);

  // No weekday ticked: the window stays open and asks for one.
  k.Check1[0]->setChecked(false);
  for (int i = 1; i < 8; ++i) k.Check1[i]->setChecked(false);
  env.prompter().expectMessage(QStringLiteral("注意"), 1, 10);
  k.runSpecified();
  EXPECT_EQ(k.result(), 0);
  EXPECT_EQ(state.periodCondition, QString());

  k.Check1[1]->setChecked(true);
  k.Check1[7]->setChecked(true);
  k.runSpecified();
  EXPECT_EQ(k.result(), int(QDialog::Accepted));
  EXPECT_TRUE(state.periodCondition.endsWith(QStringLiteral(" and weekday(接続日時) in (1,7)")));

  // Opened again: "全曜日" cleared, only 日 and 土 ticked, the chosen days selected.
  frmKikan again(QDate(2003, 1, 5), QDate(2003, 1, 11), state);
  EXPECT_FALSE(again.Check1[0]->isChecked());
  for (int i = 1; i < 8; ++i) EXPECT_EQ(again.Check1[i]->isChecked(), i == 1 || i == 7) << i;
  EXPECT_TRUE(again.Check1[2]->isEnabled());
  EXPECT_EQ(again.Combo1[0]->currentIndex(), 4);
}

TEST(frmKikan, PeriodCommandCaptionsAndReopening) {
  ViewWorld w;
  w.open(ViewAll);
  w.open(ViewErrors);
  frmDataGrid* all = w.views.listWindow(ViewAll);

  // Cancel: every list window stays as it was.
  whenShown([](frmKikan* k) { k->Command2[2]->click(); });
  w.views.openPeriodWindow();
  EXPECT_EQ(w.host.caption(), QStringLiteral("Tavrin:"));
  EXPECT_EQ(w.views.listWindow(ViewAll), all);

  // One day: the views are rebuilt with the period, in the order all, then errors.
  whenShown([](frmKikan* k) {
    k->Combo1[0]->setCurrentIndex(0);
    k->Combo1[1]->setCurrentIndex(0);
    k->Command2[0]->click();
  });
  w.views.openPeriodWindow();
  EXPECT_EQ(w.host.caption(), QStringLiteral("Tavrin[2003.01.05]:"));
  EXPECT_EQ(w.state.periodCondition,
            QStringLiteral("接続日時 between #2003/01/05 00:00:00# and #2003/01/05 23:59:59#"));
  EXPECT_EQ(w.openKinds(), (QList<int>{ViewAll, ViewErrors}));
  EXPECT_EQ(w.views.listWindow(ViewAll)->rowCount(), 2);
  EXPECT_EQ(w.views.listWindow(ViewErrors)->rowCount(), 0);

  // The whole data period with every weekday still counts as a chosen period.
  whenShown([](frmKikan* k) {
    k->Combo1[1]->setCurrentIndex(2);
    k->Command2[0]->click();
  });
  w.views.openPeriodWindow();
  EXPECT_EQ(w.host.caption(), QStringLiteral("Tavrin[]:"));
  EXPECT_FALSE(w.state.periodCondition.isEmpty());

  whenShown([](frmKikan* k) { k->Command2[1]->click(); });
  w.views.openPeriodWindow();
  EXPECT_EQ(w.host.caption(), QStringLiteral("Tavrin:"));
  EXPECT_EQ(w.state.viewQuery[ViewAll].condition, QString());
  EXPECT_EQ(w.views.listWindow(ViewAll)->rowCount(), 6);
}
