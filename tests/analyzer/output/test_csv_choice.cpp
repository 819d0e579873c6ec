/*
 * Checks the CSV file-name helpers and the confirmation step that comes before writing. It covers
 * how a typed name is completed and placed in the CSV folder, and the case-insensitive ten-entry
 * history with its round trip through the settings store. It also covers the confirmation, which
 * refuses an empty name, asks once before writing and asks again before replacing a file that
 * exists. Each ConfirmCsvTarget call takes its answers, in order, from those queued on the
 * prompter with expectMessage just before it.
 */
#include "analyzer/output/csv_choice.h"

#include "common/settings_store.h"
#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(CsvChoice, NameCompletionAndTarget) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"report", "report.csv"}, {"data.txt", "data.txt"}, {"a.b", "a.b.csv"},
      {"x.csv", "x.csv"},       {"", ""},                 {"/tmp/out", "/tmp/out.csv"},
  };
  // Each typed name must come back as its kept form: data.txt keeps its own suffix while a.b still
  // gets .csv, and an empty name stays empty instead of becoming a bare .csv.
  for (const auto& c : cases)
    EXPECT_EQ(CompleteCsvName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;

  // A bare name goes into the CSV folder; a name with a folder stays where it says.
  EXPECT_EQ(CsvTargetPath(QStringLiteral("r.csv"), QStringLiteral("/home/u/csv/")), QStringLiteral("/home/u/csv/r.csv"));
  // A name that already carries a folder is not joined onto the CSV folder, even though that
  // folder argument ends in a slash.
  EXPECT_EQ(CsvTargetPath(QStringLiteral("/tmp/x.csv"), QStringLiteral("/home/u/csv/")), QStringLiteral("/tmp/x.csv"));
}

TEST(CsvChoice, HistoryKeepsTenNewestFirst) {
  TestEnv env;
  QStringList h;
  // Ten distinct names fill the history, and each add reports true because the name was new.
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(CsvHistory().add(h, QStringLiteral("f%1.csv").arg(i)));
  EXPECT_FALSE(CsvHistory().add(h, QStringLiteral("F3.CSV")));  // already there, ignoring case
  EXPECT_EQ(h.size(), 10);
  EXPECT_TRUE(CsvHistory().add(h, QStringLiteral("f11.csv")));  // the eleventh pushes out the oldest
  EXPECT_EQ(h.size(), 10);
  // New names go in at the front, so f11 leads and f1, the first one added, is the one dropped.
  EXPECT_EQ(h.first(), QStringLiteral("f11.csv"));
  EXPECT_FALSE(h.contains(QStringLiteral("f1.csv")));

  SettingsStore& store = SettingsStore::analyzer();
  CsvHistory().write(store, h);
  EXPECT_EQ(CsvHistory().read(store), h);
  CsvHistory().write(store, {QStringLiteral("only.csv")});
  EXPECT_EQ(CsvHistory().read(store), QStringList{QStringLiteral("only.csv")});
  // List1 held a name after the ten-entry write; once a single name is written it must read empty,
  // so no stale entry from the longer list survives.
  EXPECT_EQ(store.text(QStringLiteral("CSVList"), QStringLiteral("List1")), QString());
}

TEST(CsvChoice, ConfirmRefusesEmptyNameAndHonoursBothDeclines) {
  TestEnv env;
  auto& p = env.prompter();
  QStringList h;

  // An empty name gets one message answered with OK, is not added to the history, and sets
  // focusName so the caller returns focus to the name field.
  p.expectMessage(QStringLiteral("実行不可"), ui::ButtonOk, 10);
  CsvConfirm c = ConfirmCsvTarget(h, QString(), env.dir());
  EXPECT_FALSE(c.accepted);
  EXPECT_TRUE(c.focusName);
  EXPECT_TRUE(h.isEmpty());
  EXPECT_EQ(p.asked().last().text, QStringLiteral("ﾌｧｲﾙ名が未設定です。"));

  // Declining the target: the window stays, the name is in the history already.
  p.expectMessage(QStringLiteral("確認"), ui::ButtonNo, 24);
  // The question text is the full target path built from env.dir() followed by the ESC hint;
  // answering No leaves both accepted and focusName false.
  c = ConfirmCsvTarget(h, QStringLiteral("out.csv"), env.dir());
  EXPECT_FALSE(c.accepted);
  EXPECT_FALSE(c.focusName);
  EXPECT_EQ(h, QStringList{QStringLiteral("out.csv")});
  EXPECT_EQ(p.asked().last().text, env.path("out.csv") + QStringLiteral("に出力します。\r\nCSV書出時、ESCｷｰで中止。"));

  // A file that is there: declining to replace it puts the focus back on the name.
  env.writeFile(QStringLiteral("out.csv"), "old");
  // Two answers are queued: Yes to the target question, then No to the replace question, which
  // appears only because out.csv now exists.
  p.expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24).expectMessage(QStringLiteral("確認"), ui::ButtonNo, 24);
  c = ConfirmCsvTarget(h, QStringLiteral("out.csv"), env.dir());
  EXPECT_FALSE(c.accepted);
  EXPECT_TRUE(c.focusName);
  EXPECT_EQ(p.asked().last().text, QStringLiteral("上書きしますか？"));

  // Both answered Yes, so the result is accepted and target is the name joined onto env.dir().
  p.expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24).expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24);
  c = ConfirmCsvTarget(h, QStringLiteral("out.csv"), env.dir());
  EXPECT_TRUE(c.accepted);
  EXPECT_EQ(c.target, env.path("out.csv"));
}
