#include "analyzer/output/common_dialog.h"

#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>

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

TEST(ShowCommonDialog, ColourAndFontOpenOnThePresetAndKeepTheChoice) {
  TestEnv env;
  DialogDefaults d;
  d.color = QColor(Qt::blue);
  d.font = QFont(QStringLiteral("IPAGothic"), 10);
  QColor shownColor;
  QFont shownFont;
  env.prompter()
      .expectColor(true, [&](QColor& c) {
        shownColor = c;
        c = QColor(0x12, 0x34, 0x56);
      })
      .expectFont(true, [&](QFont& f) {
        shownFont = f;
        f.setPointSize(14);
        f.setBold(true);
      });
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("color"), d), 1);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("Font"), d), 1);
  EXPECT_EQ(shownColor, QColor(Qt::blue));
  EXPECT_EQ(shownFont.pointSize(), 10);
  EXPECT_EQ(d.color, QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(d.font.pointSize(), 14);
  EXPECT_TRUE(d.font.bold());

  // Cancelled: 0 without a message, and the last choice stays.
  env.prompter().expectColor(false).expectFont(false);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("COLOR"), d), 0);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("FONT"), d), 0);
  EXPECT_EQ(d.color, QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(d.font.pointSize(), 14);
}

TEST(ShowCommonDialog, HelpOpensTheGuideBesideTheProgram) {
  TestEnv env;
  QList<QUrl> opened;
  bool opens = true;
  DialogDefaults d;
  d.appDir = env.dir();
  d.openUrl = [&](const QUrl& u) {
    opened << u;
    return opens;
  };

  // No guide: the help menu's own message, and 0 whatever the answer.
  env.prompter().expectMessage(QStringLiteral("ｴﾗｰ"), ui::ButtonNo, 24);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("help"), d), 0);
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙ（tavrin.pdf）が見つかりません。")));
  EXPECT_TRUE(opened.isEmpty());

  const QString guide = env.writeFile(QStringLiteral("tavrin.pdf"), "%PDF-1.4\n");
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("HELP"), d), 1);
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(guide)});

  // A guide nothing can show is a failure of the dialog, said as such.
  opens = false;
  env.prompter().expectMessage(QStringLiteral("HELPｴﾗｰ"), ui::ButtonOk, 10);
  EXPECT_EQ(ShowCommonDialog(QStringLiteral("Help"), d), 0);
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(guide + QStringLiteral(" を開けませんでした。")));
}
