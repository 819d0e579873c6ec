#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "analyzer/tools/frmPing.h"
#include "common/settings_store.h"
#include "common/user_guide.h"
#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QStringList kAllPrograms{"ping", "traceroute", "x-terminal-emulator"};

// Answers the modal window once it is up.
void whenPingOpens(std::function<void(frmPing&)> answer) {
  QTimer::singleShot(0, [answer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<frmPing*>(w); p && p->isVisible()) return answer(*p);
    ADD_FAILURE() << "the ping window did not open";
  });
}

}  // namespace

TEST(frmPing, ControlsFollowTheMode) {
  TestEnv env;
  frmPing w(env.dir(), QString(), {});
  w.prepare(PingMode::Ping, "192.168.0.1");
  w.show();
  EXPECT_EQ(w.windowTitle(), "Ping指定ｱﾄﾞﾚｽ");
  EXPECT_EQ(w.Label1->text(), PingPrompt());
  EXPECT_EQ(w.txtIP->selectedText(), "192.168.0.1");
  EXPECT_TRUE(w.chkPing->isVisible());
  EXPECT_TRUE(w.chkPing->isChecked());
  EXPECT_FALSE(w.Check1->isChecked());
  EXPECT_EQ(w.cmd[0]->toolTip(), "cmd.exe /K ping.exe -a 192.168.0.1");
  w.Check1->setChecked(true);
  EXPECT_EQ(w.cmd[0]->toolTip(), "cmd.exe /C ping.exe -a 192.168.0.1 > " + env.dir() + "Pg19216801.txt");
  w.hide();

  frmPing t(env.dir(), QString(), {});
  t.prepare(PingMode::Trace, "10.0.0.1");
  t.show();
  EXPECT_EQ(t.mode(), PingMode::Trace);
  EXPECT_FALSE(t.chkPing->isVisible());
  EXPECT_EQ(t.cmd[0]->toolTip(), "cmd.exe /K tracert.exe 10.0.0.1");

  // The mode is the window's own, not read back from its caption.
  w.setWindowTitle(QStringLiteral("Tracert"));
  EXPECT_EQ(w.mode(), PingMode::Ping);
  w.Check1->setChecked(false);
  EXPECT_EQ(w.cmd[0]->toolTip(), "cmd.exe /K ping.exe -a 192.168.0.1");
}

TEST(frmPing, EmptyAddressClosesAndACancelledSaveDialogStays) {
  TestEnv env;
  RecordingStarter starter(kAllPrograms);
  frmPing w(env.dir(), QString(), {});
  w.prepare(PingMode::Ping, "");
  w.show();
  w.cmd[0]->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Rejected);

  w.prepare(PingMode::Ping, "192.168.0.1");
  w.Check1->setChecked(true);
  w.show();
  env.prompter().expectSaveFile(ui::FileDialogResult{});
  w.cmd[0]->click();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(env.prompter().asked().last().dialog.initialPath, env.dir() + "Pg19216801.txt");

  // A refused address keeps the window too, with the text ready to be typed over.
  w.txtIP->setText("1.2.3.4;reboot");
  env.prompter().expectMessage("ｱﾄﾞﾚｽ指定ｴﾗｰ", ui::ButtonOk, 30);
  w.cmd[0]->click();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.txtIP->selectedText(), "1.2.3.4;reboot");
  EXPECT_TRUE(starter.started().isEmpty());
}

TEST(frmPing, MenuCommandsRunAndRememberTheAddress) {
  TestEnv env;
  RecordingStarter starter(kAllPrograms);
  QDir().mkpath(env.path("prog"));
  Session s;
  InitSession(s, env.path("prog"));
  SettingsStore::setAppDir(UserFilesDir(s.appDir));
  frmMain main(std::move(s));
  EXPECT_EQ(main.session().prefs.pingTarget, "127.0.0.1");

  whenPingOpens([](frmPing& w) {
    EXPECT_EQ(w.windowTitle(), "Tracert指定ｱﾄﾞﾚｽ");
    EXPECT_EQ(w.txtIP->text(), "127.0.0.1");
    w.txtIP->setText("10.0.0.1");
    w.cmd[0]->click();
  });
  main.menuItem("mnuToolTracert")->trigger();
  EXPECT_EQ(main.session().prefs.pingTarget, "10.0.0.1");
  ASSERT_EQ(starter.started().size(), 1);
  EXPECT_EQ(starter.started().at(0).arguments.last(), "10.0.0.1");

  // "ｷｬﾝｾﾙ" runs nothing and forgets what was typed.
  whenPingOpens([](frmPing& w) {
    EXPECT_EQ(w.windowTitle(), "Ping指定ｱﾄﾞﾚｽ");
    EXPECT_EQ(w.txtIP->text(), "10.0.0.1");
    w.txtIP->setText("10.9.9.9");
    w.cmd[1]->click();
  });
  main.menuItem("mnuToolPing")->trigger();
  EXPECT_EQ(main.session().prefs.pingTarget, "10.0.0.1");
  EXPECT_EQ(starter.started().size(), 1);
}

// When the desktop has no program for a file that the analyzer opens for the user, the
// user is told which file, in a box rather than only on standard error.
TEST(frmPing, AFileNothingCanOpenIsNamedInABox) {
  TestEnv env;
  RecordingStarter starter({"ping"});  // no terminal: the output goes to a file
  QDir().mkpath(env.path("prog"));
  Session s;
  InitSession(s, env.path("prog"));
  SettingsStore::setAppDir(UserFilesDir(s.appDir));
  frmMain main(std::move(s));
  QList<QUrl> tried;
  main.setUrlOpener([&](const QUrl& u) {
    tried << u;
    return false;
  });

  // The maker's page offered for a missing guide, then the guide from the help menu.
  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonYes, 24).expectMessage("ｴﾗｰ", ui::ButtonOk, 10);
  main.menuItem("mnuHelpGuide")->trigger();
  ASSERT_TRUE(env.prompter().allAnswered());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(MakerUrl() + " を開くプログラムを起動できません。"));
  tried.clear();
  const QString guide = env.writeFile("prog/tavrin.pdf", "%PDF-1.4\n");
  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonOk, 10);
  main.menuItem("mnuHelpGuide")->trigger();
  EXPECT_EQ(tried, (QList<QUrl>{QUrl::fromLocalFile(guide)}));
  ASSERT_TRUE(env.prompter().allAnswered());
  EXPECT_EQ(env.prompter().asked().last().text,
            guide + " を開くプログラムを起動できません。\r\n表示できるﾌﾟﾛｸﾞﾗﾑで直接開いてください。");

  // The ping result that was to open once the program ended.
  whenPingOpens([](frmPing& w) {
    w.txtIP->setText("10.0.0.1");
    w.cmd[0]->click();
  });
  env.prompter().expectMessage("ﾌｧｲﾙ出力", ui::ButtonOk, 40);
  main.menuItem("mnuToolPing")->trigger();
  ASSERT_EQ(starter.started().size(), 1);
  const QString output = starter.started().at(0).outputFile;
  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonOk, 10);
  starter.started().at(0).whenDone();
  EXPECT_EQ(tried.last(), QUrl::fromLocalFile(output));
  ASSERT_TRUE(env.prompter().allAnswered());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(output + " を開くプログラムを起動できません。"));
}
