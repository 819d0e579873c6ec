#include "platform/ui/scripted_prompter.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompter, AnswersInOrderAndFlagsWhatWasNotExpected) {
  QStringList failures;
  {
    ui::ScriptedPrompter p([&](const QString& f) { failures << f; });
    p.expectMessage("確認", ui::ButtonOk, 21).expectInput("IPｱﾄﾞﾚｽ指定", QString("10.*"));
    EXPECT_EQ(p.message("確認", "x", 21), ui::ButtonOk);
    EXPECT_EQ(p.input("IPｱﾄﾞﾚｽ指定", "prompt", "192.168.*"), QString("10.*"));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(p.message("注意", "y", 10), ui::ButtonOk);  // not expected
    EXPECT_EQ(failures.size(), 1);
    p.expectMessage("読込中止", ui::ButtonYes, 24);
    EXPECT_EQ(p.message("読込中止", "z", 21), ui::ButtonCancel);  // wrong style
    EXPECT_EQ(failures.size(), 2);
    p.expectMessage("never", ui::ButtonOk);
  }
  EXPECT_EQ(failures.size(), 3);  // the unanswered expectation is reported at the end
}
