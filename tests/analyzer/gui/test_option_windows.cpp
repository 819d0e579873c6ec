#include "analyzer/options/frmOptions.h"
#include "analyzer/options/frmOptions2.h"
#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs `answer` on the modal window once it is up.
template <class Window>
void whenOpen(std::function<void(Window&)> answer) {
  QTimer::singleShot(0, [answer] {
    if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) return answer(*w);
    ADD_FAILURE() << "the options window did not open";
  });
}

std::vector<int> setFlags(const std::array<int, kLogColumnCount>& flags) {
  std::vector<int> out;
  for (int i = 0; i < kLogColumnCount; ++i)
    if (flags[i]) out.push_back(i);
  return out;
}

}  // namespace

TEST(frmOptions, StandardBoxColumnsAndOk) {
  TestEnv env;
  Preferences prefs = ReadPreferences(SettingsStore::analyzer());
  prefs.privatePatterns[3] = "172.16.*";
  std::array<int, kLogColumnCount> flags{};
  frmOptions w(prefs, flags);
  EXPECT_EQ(w.windowTitle(), "ﾛｸﾞ表示ｵﾌﾟｼｮﾝ");
  ASSERT_EQ(w.lstField->count(), kLogColumnCount);
  EXPECT_EQ(w.lstField->item(6)->text(), "作業時間(ﾐﾘ秒)");
  EXPECT_TRUE(w.chkStandard->isChecked());
  EXPECT_TRUE(w.chkOpenFlg->isChecked());

  // Clearing the standard box empties row 0 only; ticking it again brings the pattern back.
  w.chkStandard->click();
  EXPECT_EQ(w.txtIP[0]->text(), "");
  EXPECT_EQ(w.txtIP[3]->text(), "172.16.*");
  w.txtIP[0]->setText("10.*");
  w.chkStandard->click();
  EXPECT_EQ(w.txtIP[0]->text(), "192.168.*");

  for (int i = 0; i < kLogColumnCount; ++i)
    w.lstField->item(i)->setCheckState(i == 0 || i == 12 ? Qt::Checked : Qt::Unchecked);
  w.txtIP[1]->setText("  10.*  ");
  w.chkOpenFlg->setChecked(false);
  env.prompter().expectMessage("更新完了", 1, 40);
  w.cmdOK->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(env.prompter().asked().last().text, "新しい設定は、次回呼出から有効です。");
  EXPECT_EQ(prefs.ryakuField, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 対象URL");
  EXPECT_EQ(setFlags(flags), (std::vector<int>{0, 12}));
  EXPECT_EQ(prefs.privatePatterns[1], "10.*");
  EXPECT_EQ(SettingsStore::analyzer().number("Settings", "OpenFlg"), 0);
}

TEST(frmOptions2, OpeningFilterBoxRefusalAndOk) {
  TestEnv env;
  Session s;
  s.prefs = ReadPreferences(SettingsStore::analyzer());
  s.prefs.homePageExts = "htm,html,aspx";
  s.prefs.notExtTyp = "css";
  frmOptions2 w(s);
  EXPECT_EQ(w.windowTitle(), "ﾛｸﾞ集計ｵﾌﾟｼｮﾝ");
  EXPECT_EQ(w.txtDefault[0]->text(), "Default.htm");
  const bool expected[kHomePageGroups] = {true, true, false, false, false, false};
  for (int g = 0; g < kHomePageGroups; ++g) EXPECT_EQ(w.chkHP[g]->isChecked(), expected[g]) << g;
  EXPECT_EQ(w.txtOther->text(), "x");
  EXPECT_TRUE(w.optData[0]->isChecked());
  EXPECT_TRUE(w.optNotExt[0]->isChecked());
  EXPECT_FALSE(w.txtNotExt->isEnabled());
  w.optNotExt[2]->click();
  EXPECT_TRUE(w.txtNotExt->isEnabled());
  w.optNotExt[1]->click();
  EXPECT_FALSE(w.txtNotExt->isEnabled());
  EXPECT_EQ(w.txtNotExt->text(), "css");

  // Nothing ticked and only blanks in "他": refused, the window stays, nothing is saved.
  for (QCheckBox* c : w.chkHP) c->setChecked(false);
  w.txtOther->setText("   ");
  env.prompter().expectMessage("注意", 1, 10);
  w.cmdOK->click();
  EXPECT_EQ(env.prompter().asked().last().text, "ﾎｰﾑﾍﾟｰｼﾞ集計対象を必ずﾁｪｯｸして下さい．");
  EXPECT_EQ(w.result(), 0);
  EXPECT_EQ(s.prefs.homePageExts, "htm,html,aspx");
  EXPECT_FALSE(SettingsStore::analyzer().contains("Syukei", "HPc"));

  w.chkHP[1]->setChecked(true);
  w.txtOther->setText("");
  env.prompter().expectMessage("更新完了", 1, 40);
  w.cmdOK->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(s.prefs.homePageExts, "asp");
  EXPECT_EQ(s.prefs.notExtFlg, 1);
  EXPECT_EQ(s.prefs.notExtTyp, "css");
  EXPECT_EQ(s.notExtList.size(), 5);
}

// The menu items open the windows modally; Esc leaves everything as it was.
TEST(OptionWindows, MenuItemsOpenThemAndEscSavesNothing) {
  TestEnv env;
  QDir().mkpath(env.path("prog"));
  Session s;
  InitSession(s, env.path("prog"));
  SettingsStore::setAppDir(UserFilesDir(s.appDir));
  frmMain main(std::move(s));
  main.show();
  ASSERT_TRUE(main.menuItem("mnuOptDisplay")->isEnabled());
  ASSERT_TRUE(main.menuItem("mnuOptTally")->isEnabled());

  whenOpen<frmOptions>([](frmOptions& w) {
    w.lstField->item(1)->setCheckState(Qt::Checked);
    QTest::keyClick(&w, Qt::Key_Escape);
  });
  main.menuItem("mnuOptDisplay")->trigger();
  EXPECT_EQ(setFlags(main.browseState().fieldFlags), (std::vector<int>{0, 2, 9, 12}));
  EXPECT_FALSE(SettingsStore::analyzer().contains("FieldItem", "RyakuField"));

  whenOpen<frmOptions>([&env](frmOptions& w) {
    w.lstField->item(1)->setCheckState(Qt::Checked);
    env.prompter().expectMessage("更新完了", 1, 40);
    w.cmdOK->click();
  });
  main.menuItem("mnuOptDisplay")->trigger();
  EXPECT_EQ(setFlags(main.browseState().fieldFlags), (std::vector<int>{0, 1, 2, 9, 12}));

  whenOpen<frmOptions2>([&env](frmOptions2& w) {
    w.optNotExt[3]->click();
    env.prompter().expectMessage("更新完了", 1, 40);
    w.cmdOK->click();
  });
  main.menuItem("mnuOptTally")->trigger();
  EXPECT_EQ(main.session().prefs.notExtFlg, 3);
  EXPECT_EQ(main.session().notExtList, (QStringList{".htm", ".html", ".asp", ".pl", ".cgi"}));
}
