/*
 * Pins down how numeric message styles turn into an icon and a button set, how ShowMsg and
 * RunErrReport ask through the installed prompter, and how a run-time error's answer maps to an
 * outcome. The scripted prompter from TestEnv is primed with expectMessage(title, answer, style)
 * and records each question in asked(). installPrompter swaps the global prompter and returns the
 * one it replaced, so tests that install their own put the previous one back.
 */
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using ui::MsgIcon;

TEST(ShowMsgStyle, EveryCodeInUseAndOneOutsideTheRange) {
  struct Case {
    int style;
    MsgIcon icon;
    QList<int> buttons;
  };
  // The cases read as tens digit for the icon (1 stop, 2 question, 3 warning, 4 information, 0
  // none) and units digit for the buttons. An unknown code in either place falls back to no icon
  // or to OK alone: 57, 60 and -1 all give a plain OK.
  const Case cases[] = {
      {10, MsgIcon::Stop, {ui::ButtonOk}},
      {20, MsgIcon::Question, {ui::ButtonOk}},
      {21, MsgIcon::Question, {ui::ButtonOk, ui::ButtonCancel}},
      {23, MsgIcon::Question, {ui::ButtonYes, ui::ButtonNo, ui::ButtonCancel}},
      {24, MsgIcon::Question, {ui::ButtonYes, ui::ButtonNo}},
      {30, MsgIcon::Warning, {ui::ButtonOk}},
      {31, MsgIcon::Warning, {ui::ButtonOk, ui::ButtonCancel}},
      {32, MsgIcon::Warning, {ui::ButtonAbort, ui::ButtonRetry, ui::ButtonIgnore}},
      {40, MsgIcon::Information, {ui::ButtonOk}},
      {5, MsgIcon::None, {ui::ButtonRetry, ui::ButtonCancel}},
      {57, MsgIcon::None, {ui::ButtonOk}},
      {60, MsgIcon::None, {ui::ButtonOk}},
      {-1, MsgIcon::None, {ui::ButtonOk}},
  };
  for (const Case& c : cases) {
    const ui::MsgStyle s = ui::decodeStyle(c.style);
    EXPECT_EQ(s.icon, c.icon) << c.style;
    EXPECT_EQ(s.buttons, c.buttons) << c.style;
  }
}

TEST(ShowMsg, AsksThroughTheSeamAndReturnsTheButton) {
  TestEnv env;
  env.prompter().expectMessage("確認", ui::ButtonCancel, 21);
  // MsgAskOkCancel is style 21, the question with OK and Cancel that the scripted answer was
  // primed for.
  EXPECT_EQ(ShowMsg("確認", "現在作業中のﾃﾞｰﾀを閉じます。", ui::MsgAskOkCancel), ui::ButtonCancel);
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_EQ(env.prompter().asked()[0].text, "現在作業中のﾃﾞｰﾀを閉じます。");
}

TEST(RunErrReport, MapsTheAnswers) {
  const std::pair<int, int> cases[] = {
      {ui::ButtonRetry, ErrRetry}, {ui::ButtonOk, ErrRetry},       {ui::ButtonIgnore, ErrSkip},
      {ui::ButtonAbort, ErrGiveUp}, {ui::ButtonCancel, ErrGiveUp}, {ui::ButtonYes, ErrPassOn},
  };
  for (const auto& [button, outcome] : cases) {
    // A fresh TestEnv on each pass, so every answer is scripted against a clean prompter.
    TestEnv env;
    env.prompter().expectMessage("実行時ｴﾗｰが発生しました", button, 32);
    // Retry and OK both retry, Ignore skips, Abort and Cancel give up, and Yes passes the error
    // on.
    EXPECT_EQ(RunErrReport("bad date"), outcome) << button;
  }
}

TEST(RefusingPrompter, NeverBlocksWithoutAnInstalledPrompter) {
  ui::Prompter* previous = ui::installPrompter(nullptr);
  // With no prompter installed, each style gets its cautious answer at once: No, Cancel, Abort, or
  // OK where OK is the only button.
  EXPECT_EQ(ShowMsg("t", "x", ui::MsgAskYesNo), ui::ButtonNo);
  EXPECT_EQ(ShowMsg("t", "x", ui::MsgAskOkCancel), ui::ButtonCancel);
  EXPECT_EQ(ShowMsg("t", "x", ui::MsgWarnAbortRetryIgnore), ui::ButtonAbort);
  EXPECT_EQ(ShowMsg("t", "x", ui::MsgInfoOk), ui::ButtonOk);
  EXPECT_FALSE(ui::prompter().input("t", "p", "d").has_value());
  ui::installPrompter(previous);
}

TEST(RunErrReport, ShowsPlaceAndReasonAndHandsThePartsThroughTheSeam) {
  // A prompter that only knows message boxes (the window's) shows the place and the reason.
  struct BoxesOnly : ui::Prompter {
    QString title, text;
    int style = 0;
    // Records the last message and answers Ignore, which RunErrReport turns into ErrSkip.
    int message(const QString& t, const QString& x, int s) override {
      title = t, text = x, style = s;
      return ui::ButtonIgnore;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    ui::FileDialogResult openFiles(const ui::FileDialogRequest&) override { return {}; }
    ui::FileDialogResult saveFile(const ui::FileDialogRequest&) override { return {}; }
  } boxes;
  ui::Prompter* previous = ui::installPrompter(&boxes);
  // The parts are reason, code and place; the shown text puts the place first and the reason after
  // it.
  const RunFailure failure{"日付・時刻を変換できません（x）", run_error::BadValue, "a.log 3行目: "};
  EXPECT_EQ(RunErrReport(failure), ErrSkip);
  ui::installPrompter(previous);
  EXPECT_EQ(boxes.title, "実行時ｴﾗｰが発生しました");
  EXPECT_EQ(boxes.text, "a.log 3行目: 日付・時刻を変換できません（x）");
  EXPECT_EQ(boxes.style, 32);

  // The scripted prompter answers the same way and keeps the parts.
  TestEnv env;
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonRetry, 32);
  EXPECT_EQ(RunErrReport(failure), ErrRetry);
  ASSERT_EQ(env.prompter().asked().size(), 1);
  const auto& asked = env.prompter().asked()[0];
  // The scripted prompter keeps the failure's parts as well as the joined text.
  EXPECT_EQ(asked.text, failure.text());
  EXPECT_EQ(asked.failure.place, failure.place);
  EXPECT_EQ(asked.failure.reason, failure.reason);
  EXPECT_TRUE(asked.failure.code == run_error::BadValue);
}
