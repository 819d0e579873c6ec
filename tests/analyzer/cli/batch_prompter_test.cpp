#include "analyzer/cli/batch_prompter.h"
#include "common/run_errors.h"
#include "common/show_msg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

TEST(BatchPrompter, RefusesStopsAndAnswersWhatNobodyCanAnswer) {
  cli::BatchPrompter p;
  EXPECT_EQ(p.message("読込ｴﾗｰ", "a.log\r\n上記ﾌｧｲﾙは...\r\n処理を中断する場合は「はい」", 24), ui::ButtonNo);
  EXPECT_EQ(p.message("実行時ｴﾗｰが発生しました", "a.log 3行目: 日付・時刻を変換できません（x）", 32), ui::ButtonIgnore);
  EXPECT_EQ(p.message("ﾌｧｲﾙ確認ｴﾗｰ", "drive", 31), ui::ButtonCancel);
  EXPECT_EQ(p.message("x", "y", 40), ui::ButtonOk);
  EXPECT_EQ(p.refused(), 1);
  EXPECT_EQ(p.skipped(), 1);
  EXPECT_FALSE(p.gaveUp());
}

// The give-up rule looks at the failure's reason and code as the run reports them,
// wherever the failure happened; the place is never read out of the text.
TEST(BatchPrompter, GivesUpOnlyWhenTheSameFailureComesBackRowAfterRow) {
  const QString full = QStringLiteral("ディスクの空き容量が足りません。");
  const int max = cli::BatchPrompter::kMaxSameFailures;
  struct Case {
    const char* name;
    std::function<RunFailure(int)> failure;  // the i-th failure, from 1
    int reports;
    bool givesUp;
  } cases[] = {
      {"same reason and code at every line", [&](int i) { return RunFailure{full, ErrorCode::engine(13), QStringLiteral("a.log %1行目: ").arg(i)}; },
       max + 1, true},
      {"same reason without a line in the place", [&](int i) { return RunFailure{full, run_error::WriteFailed, QStringLiteral("part %1: ").arg(i)}; },
       max + 1, true},
      // Engine code 13 and our own 13 are different failures even with the same words.
      {"same number from the engine and from the program",
       [&](int i) { return RunFailure{full, i % 2 ? ErrorCode::engine(13) : run_error::BadValue, QStringLiteral("a.log %1行目: ").arg(i)}; },
       2 * max + 2, false},
      {"another failure in between starts the count again",
       [&](int i) {
         return i == max ? RunFailure{QStringLiteral("other"), run_error::BadValue, {}}
                         : RunFailure{full, ErrorCode::engine(13), QStringLiteral("a.log %1行目: ").arg(i)};
       },
       max + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli::BatchPrompterScope batch;
    int last = ErrSkip;
    int skipped = 0;
    for (int i = 1; i <= c.reports && last == ErrSkip; ++i) {
      last = RunErrReport(c.failure(i));
      if (last == ErrSkip) ++skipped;
    }
    EXPECT_EQ(batch.prompter().gaveUp(), c.givesUp);
    EXPECT_EQ(last, c.givesUp ? ErrGiveUp : ErrSkip);
    EXPECT_EQ(batch.prompter().skipped(), c.givesUp ? max : c.reports);
    EXPECT_EQ(skipped, batch.prompter().skipped());
  }
}

}  // namespace
