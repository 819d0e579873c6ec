#include "analyzer/output/common_dialog.h"

#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(ShowCommonDialog, OpenTakesPresetsAndLeavesThePath) {
  TestEnv env;
  DialogDefaults d;
  d.fileName = env.dir() + QStringLiteral("*.txt");
  d.filter = QStringLiteral("ﾃｷｽﾄ型式 (*.txt)|*.txt|全ての型式 (*.*)|*.*");
  d.filterIndex = 2;
  env.prompter().expectOpenFiles({false, {env.path("a.txt")}, 2});
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("open"), d), 1);
  const ui::FileDialogRequest asked = env.prompter().asked().last().dialog;
  EXPECT_EQ(asked.initialPath, env.dir() + QStringLiteral("*.txt"));
  EXPECT_EQ(asked.filter, d.filter);
  EXPECT_EQ(asked.filterIndex, 2);
  EXPECT_EQ(d.fileName, env.path("a.txt"));

  env.prompter().expectOpenFiles({});  // cancelled: no message, nothing changes
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("OPEN"), d), 0);
  EXPECT_EQ(d.fileName, env.path("a.txt"));
}

TEST(ShowCommonDialog, SaveAsksBeforeReplacing) {
  TestEnv env;
  const QString there = env.writeFile(QStringLiteral("ping.txt"), "old");
  DialogDefaults d;
  // No shows the dialog again; Yes takes the file.
  env.prompter()
      .expectSaveFile({false, {there}, 1})
      .expectMessage(QStringLiteral("ﾌｧｲﾙ確認"), ui::ButtonNo, 23)
      .expectSaveFile({false, {there}, 1})
      .expectMessage(QStringLiteral("ﾌｧｲﾙ確認"), ui::ButtonYes, 23);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("SAVE"), d), 1);
  EXPECT_EQ(env.prompter().asked()[1].text, there + QStringLiteral("\r\nを上書きしますか？"));
  EXPECT_EQ(d.fileName, there);

  // Cancel in the question gives up; a new file is taken without asking.
  env.prompter().expectSaveFile({false, {there}, 1}).expectMessage(QStringLiteral("ﾌｧｲﾙ確認"), ui::ButtonCancel, 23);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("SAVE"), d), 0);
  env.prompter().expectSaveFile({false, {env.path("new.txt")}, 1});
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("Save"), d), 1);
  EXPECT_EQ(d.fileName, env.path("new.txt"));
}

TEST(ShowCommonDialog, PrinterAndUnknownKinds) {
  TestEnv env;
  DialogDefaults d;
  env.prompter().expectMessage(QStringLiteral("PRINTERｴﾗｰ"), ui::ButtonOk, 10);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("printer"), d), 0);  // nothing to set up
  env.prompter().expectMessage(QStringLiteral("WHATｴﾗｰ"), ui::ButtonOk, 10);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("WHAT"), d), 0);
}
