/*
 * Drives conv::ChkConf, which checks the converter's settings form against the detected server
 * folders and yields either ConvSettings or a refusal. The fixture builds a server layout in a
 * TestEnv: a log folder, an install folder with a fake convlog reporting version 6.0, and a form
 * with kind 1, type 2 and a run time of 4:15. Each test changes form or iis before calling
 * check(). A refusal carries a title, text, style and the field to focus; a folder that cannot be
 * made is reported through the prompter instead.
 */
#include "converter/conf_check.h"

#include "tests/support/conv_machine.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ConfCheckTest : public ::testing::Test {
 protected:
  ConfCheckTest() {
    QDir().mkpath(env.path("Logs/W3SVC1"));
    writeFakeConvlog(env.path("inetsrv"), "6.0");
    iis = {6, env.path("inetsrv"), env.path("Logs/W3SVC1")};
    form.convKind = 1;
    form.selectedType = 2;
    form.runTimeBox = "4:15";
  }
  // The ConvSettings passed in is empty, so every value checked in the results comes from the form
  // and the folders.
  conv::ConfCheck check() { return conv::ChkConf(form, iis, conv::ConvSettings{}); }

  TestEnv env;
  conv::IisEnv iis;
  conv::ConfForm form;
};

TEST_F(ConfCheckTest, ServerFoldersGiveTheSettingsAndCreateTheOutputFolder) {
  form.dailyRun = true;
  form.autoStart = true;
  const conv::ConfCheck c = check();
  ASSERT_TRUE(c.ok) << c.text.toStdString();
  // With the fixture's form every location comes from the server: type 0 for each, the log and
  // install folders as found, and output in a convlog folder below the logs, made on the spot.
  EXPECT_EQ(c.settings.convtyp, 2);
  EXPECT_EQ(c.settings.logloctp, 0);
  EXPECT_EQ(c.settings.loglocate, iis.IisLogDir);
  EXPECT_EQ(c.settings.convloctp, 0);
  EXPECT_EQ(c.settings.convlocate, iis.IisLogDir + "/convlog");
  EXPECT_TRUE(QDir(iis.IisLogDir + "/convlog").exists());
  EXPECT_EQ(c.settings.exeloctp, 0);
  EXPECT_EQ(c.settings.exelocate, iis.IisInstallDir);
  EXPECT_EQ(c.settings.convtimtp, 1);
  // dailyRun gives convtimtp 1 and the time parsed from "4:15"; autoStart gives starttp 1.
  EXPECT_EQ(c.settings.convtime, QTime(4, 15));
  EXPECT_EQ(c.settings.starttp, 1);
}

TEST_F(ConfCheckTest, OwnFoldersTrimmedWithoutFinalSlashAndCreated) {
  form.logFromIis = false;
  form.logBox = "  " + env.path("own logs/") + " ";
  form.outBelowLog = false;
  form.outBox = " " + env.path("out");
  form.exeFromIis = false;
  // Own folders are trimmed and lose a final slash, so "dir/ " and the install folder compare
  // equal.
  form.exeBox = iis.IisInstallDir + "/ ";
  const conv::ConfCheck c = check();
  ASSERT_TRUE(c.ok) << c.text.toStdString();
  EXPECT_EQ(c.settings.logloctp, 1);
  EXPECT_EQ(c.settings.loglocate, env.path("own logs"));
  EXPECT_EQ(c.settings.convloctp, 1);
  EXPECT_EQ(c.settings.convlocate, env.path("out"));
  EXPECT_EQ(c.settings.exeloctp, 1);
  EXPECT_EQ(c.settings.exelocate, iis.IisInstallDir);
  EXPECT_TRUE(QDir(env.path("own logs")).exists());
  EXPECT_TRUE(QDir(env.path("out")).exists());
}

TEST_F(ConfCheckTest, EachRefusal) {
  struct Case {
    const char* name;
    std::function<void(conv::ConfForm&, conv::IisEnv&)> set;
    const char* title;
    const char* text;
    conv::ConfFocus to;
  };
  const Case cases[] = {
      {"no type", [](auto& f, auto&) { f.selectedType = -1; }, "未設定", "ｺﾝﾊﾞｰﾄ内容が未設定です。",
       conv::ConfFocus::TypeList},
      {"no server log folder", [](auto&, auto& e) { e.IisLogDir.clear(); }, "未設定", "ﾛｸﾞﾌｧｲﾙの場所が未設定です。",
       conv::ConfFocus::LogOwn},
      {"own log folder blank",
       [](auto& f, auto&) {
         f.logFromIis = false;
         f.logBox = "   ";
       },
       "未設定", "ﾛｸﾞﾌｧｲﾙの場所が未設定です。", conv::ConfFocus::LogOwn},
      {"own output folder empty", [](auto& f, auto&) { f.outBelowLog = false; }, "未設定",
       "ｺﾝﾊﾞｰﾄ出力先が未設定です。", conv::ConfFocus::OutOwn},
      {"no server install folder", [](auto&, auto& e) { e.IisInstallDir.clear(); }, "未設定",
       "convlog の場所が未設定です。", conv::ConfFocus::ExeOwn},
      {"own convlog folder empty", [](auto& f, auto&) { f.exeFromIis = false; }, "未設定",
       "convlog の場所が未設定です。", conv::ConfFocus::ExeOwn},
      {"server folder without convlog",
       [](auto&, auto& e) {
         // The install folder now points at the log folder, which holds no convlog.
         e.IisInstallDir = e.IisLogDir;
       },
       "convlog 未検出", "convlog が見つかりません。", conv::ConfFocus::ExeOwn},
      {"own folder without convlog",
       [](auto& f, auto& e) {
         f.exeFromIis = false;
         // With an own folder the focus goes to its text box (ExeBox) rather than the choice
         // (ExeOwn) used when the server folder lacks convlog.
         f.exeBox = e.IisLogDir;
       },
       "convlog 未検出", "convlog が見つかりません。", conv::ConfFocus::ExeBox},
  };
  for (const Case& c : cases) {
    // Each case starts from copies of the fixture's form and folders, so one case's change never
    // reaches the next.
    conv::ConfForm f = form;
    conv::IisEnv e = iis;
    c.set(f, e);
    const conv::ConfCheck r = conv::ChkConf(f, e, conv::ConvSettings{});
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.title, c.title) << c.name;
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.style, ui::MsgStopOk) << c.name;
    EXPECT_EQ(r.moveTo, c.to) << c.name;
  }
}

TEST_F(ConfCheckTest, AFolderThatCannotBeCreatedIsReported) {
  form.logFromIis = false;
  // Two folder levels are missing; the test expects this to fail rather than make both.
  form.logBox = env.path("missing/deeper");  // one level only
  // The style is not pinned here, and the scripted answer is 3.
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", 3);
  const conv::ConfCheck c = check();
  EXPECT_FALSE(c.ok);
  // An empty title tells this apart from a refusal: the prompter has already shown the error.
  EXPECT_TRUE(c.title.isEmpty());
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_TRUE(env.prompter().asked()[0].text.contains(env.path("missing/deeper")));
  EXPECT_FALSE(QDir(env.path("missing")).exists());
}

}  // namespace
