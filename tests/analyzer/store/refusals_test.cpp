// Bad input the other store tests do not cover: a line of 100 MB, a database of ours by
// name whose WWW table has other columns, a database another process holds locked, and a
// folder without rights. Each ends in a message, and nothing already stored is lost.

#include "analyzer/store/import_run.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/stored_db.h"
#include "store_fixtures.h"
#include "tests/support/refusal_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

QString savedDb(TestEnv& env, const QString& name) {
  Session s = fixture::session(env);
  fixture::Observer o;
  const QString log = env.writeFile(name + ".log", fixture::line("1.1.1.1", "3/20/01", "1:00:00", "/a") +
                                                       fixture::line("1.1.1.2", "3/20/01", "2:00:00", "/b"));
  EXPECT_EQ(GetLogText(s, {log}, o).end, RunEnd::Completed);
  s.dataState = 1;
  s.curDbPath = s.workDbPath();
  const QString path = env.path(name);
  EXPECT_EQ(SaveDbAs(s, path).kind, SaveOutcome::Saved);
  return path;
}

}  // namespace

TEST(Refusals, ALineOf100MBIsARowErrorAndTheOtherLinesAreStored) {
  TestEnv env;
  const QString path = env.path("ex010320.log");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture::line("1.1.1.1", "3/20/01", "1:00:00", "/a") + fixture::line("1.1.1.2", "3/20/01", "2:00:00", "/b"));
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) f.write(block);
    f.write("\r\n" + fixture::line("1.1.1.3", "3/20/01", "3:00:00", "/c"));
  }
  Session s = fixture::session(env);
  s.cmdFiles = {path};
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  const OpenOutcome out = LogOpenRun(s, o);
  ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
  EXPECT_EQ(s.recordCount, 3);
  const QString text = env.prompter().asked().last().text;
  EXPECT_TRUE(text.contains(path + QStringLiteral(" 3行目")) && text.contains(QStringLiteral("行が長すぎます")))
      << text.toStdString();
}

TEST(Refusals, AWwwTableOfOtherColumnsIsNotOpened) {
  TestEnv env;
  const QString odd = env.path("odd.mdb");
  fixture::sql(odd, "CREATE TABLE WWW(a,b,c); INSERT INTO WWW VALUES(1,2,3);");
  Session s = fixture::session(env);
  s.cmdFiles = {odd};
  fixture::Observer o;
  const OpenOutcome out = MdbOpenRun(s, o);
  EXPECT_EQ(out.kind, OpenOutcome::Failed);
  EXPECT_TRUE(out.description.startsWith(odd + QStringLiteral(": ﾃｰﾌﾞﾙ WWW に列「"))) << out.description.toStdString();
  EXPECT_EQ(s.dataState, 0);
}

TEST(Refusals, ADatabaseLockedByAnotherProcessIsReportedAsInUse) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb"), b = savedDb(env, "b.mdb");
  refusal::LockedByAnotherProcess lock(b);
  ASSERT_TRUE(lock.holding());

  // Opened alone: the open error names the reason.
  Session s = fixture::session(env);
  s.cmdFiles = {b};
  fixture::Observer o;
  const OpenOutcome alone = MdbOpenRun(s, o);
  EXPECT_EQ(alone.kind, OpenOutcome::Failed);
  EXPECT_TRUE(alone.description.contains(QStringLiteral("ほかの処理が使用中です。"))) << alone.description.toStdString();
  EXPECT_EQ(s.dataState, 0);

  // Merged with another: the error report, and Ignore keeps the rows of the other file.
  s.cmdFiles = {a, b};
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  const OpenOutcome merged = MdbOpenRun(s, o);
  EXPECT_EQ(merged.kind, OpenOutcome::Opened) << merged.description.toStdString();
  EXPECT_EQ(s.recordCount, 2);
  EXPECT_TRUE(env.prompter().asked().last().text.contains(QStringLiteral("ほかの処理が使用中です。")))
      << env.prompter().asked().last().text.toStdString();
}

TEST(Refusals, SavingIntoAFolderWithoutRightsIsReported) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb");
  refusal::FolderWithoutRights folder(env.dir());
  if (folder.path().isEmpty()) GTEST_SKIP() << "no folder refuses new files here, not even /sys/";
  Session s = fixture::session(env);
  s.dataState = 1;
  s.curDbPath = a;
  const QString target = folder.path() + QStringLiteral("x.mdb");
  env.prompter().expectMessage("保存ｴﾗｰ", ui::ButtonOk, 10);
  EXPECT_EQ(SaveDbAs(s, target).kind, SaveOutcome::Failed);
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(target + QStringLiteral(": 書き込めません")))
      << env.prompter().asked().last().text.toStdString();
  EXPECT_FALSE(QFile::exists(target));

  // The work database in such a folder: the import fails with its reason.
  Session t = fixture::session(env);
  t.tempDir = folder.path();
  t.cmdFiles = {env.writeFile("ex.log", fixture::line("1.1.1.1", "3/20/01", "1:00:00", "/a") +
                                            fixture::line("1.1.1.2", "3/20/01", "2:00:00", "/b"))};
  env.prompter()
      .expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32)
      .expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  const OpenOutcome out = LogOpenRun(t, o);
  EXPECT_EQ(out.kind, OpenOutcome::Failed);
  EXPECT_FALSE(out.description.isEmpty());
  for (const auto& asked : env.prompter().asked().mid(1))
    EXPECT_TRUE(asked.text.contains(t.workDbPath())) << asked.text.toStdString();
}

// A name whose bytes are not UTF-8 cannot travel as text: the file reads as missing, and
// the error report says so with the name as far as it can be shown.
TEST(Refusals, ALogWhoseNameIsNotUtf8IsReportedAsNotFound) {
  TestEnv env;
  const QByteArray raw = QFile::encodeName(env.dir()) + "ex\xff\xfe.log";
  {
    const QByteArray bytes = fixture::line("1.1.1.1", "3/20/01", "1:00:00", "/a") +
                             fixture::line("1.1.1.2", "3/20/01", "2:00:00", "/b");
    FILE* f = std::fopen(raw.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
  }
  Session s = fixture::session(env);
  s.cmdFiles = {QFile::decodeName(raw)};
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  LogOpenRun(s, o);
  ASSERT_EQ(env.prompter().asked().size(), 1);
  const QString text = env.prompter().asked().first().text;
  EXPECT_TRUE(text.startsWith(s.cmdFiles.first())) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("ファイルが見つかりません。"))) << text.toStdString();
  EXPECT_EQ(s.recordCount, 0);
  ::unlink(raw.constData());  // a name the temporary folder's clean-up cannot reach
}
