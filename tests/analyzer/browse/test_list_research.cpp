#include "analyzer/browse/list_research.h"

#include "platform/db/engine.h"
#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(ListResearch, AnswersToAFailedResearch) {
  struct Case {
    int answer;
    ResearchEnd end;
    int runs;  // times the re-search ran
  };
  // The step fails once; Retry runs it again and then it succeeds.
  const Case cases[] = {
      {ui::ButtonRetry, ResearchEnd::Shown, 2},
      {ui::ButtonIgnore, ResearchEnd::KeepRows, 1},
      {ui::ButtonAbort, ResearchEnd::CloseWindow, 1},
  };
  for (const Case& c : cases) {
    TestEnv env;
    env.prompter().expectMessage(QStringLiteral("実行時ｴﾗｰが発生しました"), c.answer);
    int runs = 0;
    const ResearchEnd end = RunResearch([&] {
      if (++runs == 1) throw db::DbError(QStringLiteral("テーブル WWW がありません。"), db::engine_code::Error);
    });
    EXPECT_EQ(end, c.end) << c.answer;
    EXPECT_EQ(runs, c.runs) << c.answer;
    ASSERT_EQ(env.prompter().asked().size(), 1);
    EXPECT_EQ(env.prompter().asked()[0].text, QStringLiteral("テーブル WWW がありません。"));
  }
  TestEnv env;
  EXPECT_EQ(RunResearch([] {}), ResearchEnd::Shown);
  EXPECT_TRUE(env.prompter().asked().isEmpty());
}
