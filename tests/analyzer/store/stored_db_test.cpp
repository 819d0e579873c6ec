/*
 * Exercises stored databases end to end: logs imported through GetLogText and saved with SaveDb
 * become files that MdbOpenRun either opens alone in place or merges into the work database.
 * chkMdbType sorts foreign files, and the prompter fixture answers each expected dialog in turn.
 * Every test builds its files in a fresh TestEnv, with savedDb as the shared helper that turns log
 * lines into a saved file. A Session carries dataState, curDbPath, saveDbPath and savedDbPath from
 * call to call, and the tests check how opening, saving and answering prompts change them. Answers
 * are queued with expectMessage before the call that raises the dialog.
 */
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/stored_db.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using fixture::line;

// Imports `lines` and saves the result as `name` in the test folder.
QString savedDb(TestEnv& env, const QString& name, const QByteArray& lines) {
  // Each saved file gets a session of its own, so one import starts from the fixture's state and
  // not from the previous one's.
  Session s = fixture::session(env);
  fixture::Observer o;
  const QString log = env.writeFile(name + ".log", lines);
  // A one-line log has no test line: Ignore takes it as accepted.
  if (lines.count('\n') == 1) env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  EXPECT_EQ(GetLogText(s, {log}, o).end, RunEnd::Completed);
  // dataState 1 with curDbPath on the work database is the state a merge leaves (as the round-trip
  // test shows), so SaveDb copies the work database to saveDbPath.
  s.dataState = 1;
  s.curDbPath = s.workDbPath();
  s.saveDbPath = env.path(name);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  return s.saveDbPath;
}

TEST(StoredDb, ImportSaveOpenAndMergeRoundTrip) {
  TestEnv env;
  const QString a = savedDb(env, "ex0320.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a") +
                                                   line("1.1.1.2", "3/20/01", "2:00:00", "/b", "x=1,y=2,"));
  const QString b = savedDb(env, "it's ex0321.mdb", line("2.2.2.2", "3/21/01", "3:00:00", "/c"));
  const QString c = savedDb(env, "ex0322.mdb", line("3.3.3.3", "3/22/01", "4:00:00", "/d"));

  // One file opens in place.
  Session s = fixture::session(env);
  fixture::Observer o;
  s.cmdFiles = {a};
  // The modification time is taken before opening, so the check after SaveDb can show that a file
  // opened in place is not rewritten.
  const QDateTime before = QFileInfo(a).lastModified();
  OpenOutcome out = MdbOpenRun(s, o);
  ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
  // Opened alone, the file itself becomes both the current and the save database, and dataState is
  // 2.
  EXPECT_EQ(s.dataState, 2);
  EXPECT_EQ(s.curDbPath, a);
  EXPECT_EQ(s.saveDbPath, a);
  EXPECT_EQ(s.recordCount, 2);
  // periodFirst is the earliest row's time: "3/20/01" "1:00:00" in the log becomes 2001-03-20
  // 01:00:00.
  EXPECT_EQ(s.periodFirst, db::wallClock(QDate(2001, 3, 20), QTime(1, 0, 0)));
  // The status text names only the file, not its folder.
  EXPECT_TRUE(out.statusText2.startsWith(QStringLiteral("保存ﾌｧｲﾙ名：ex0320.mdb（")));
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);  // nothing to copy
  EXPECT_EQ(QFileInfo(a).lastModified(), before);

  // Several merge into the work database, a name with an apostrophe included.
  s.cmdFiles = {a, b, c};
  // The same session is reused, so the merge replaces the single-file state set above.
  out = MdbOpenRun(s, o);
  ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
  EXPECT_EQ(s.dataState, 1);
  EXPECT_EQ(s.curDbPath, s.workDbPath());
  // The save name is the first listed file, although the data now lives in the work database.
  EXPECT_EQ(s.saveDbPath, env.dir() + "ex0320.mdb");
  // 2 rows from a plus 1 each from b and c.
  EXPECT_EQ(s.recordCount, 4);
  // periodLast comes from c's only row, 3/22/01 4:00:00.
  EXPECT_EQ(s.periodLast, db::wallClock(QDate(2001, 3, 22), QTime(4, 0, 0)));
  // The work database holds exactly the three files' rows, equal to their lists joined in the
  // order of cmdFiles.
  EXPECT_EQ(fixture::rows(s.workDbPath()), fixture::rows(a) + fixture::rows(b) + fixture::rows(c));
  {
    // The indexes, dropped while appending, are there again.
    auto work = db::Database::open(s.workDbPath(), db::OpenMode::ReadOnlyShared);
    // SQLite's catalogue lists the work database's indexes; three must be present after the merge.
    auto rs = work->openRecordSet(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"));
    EXPECT_EQ(rs->value(0).toInt(), 3);
  }

  // Saving the merge under a new name, then opening that file, gives the same rows.
  const QString merged = env.path("merged.mdb");
  // SaveDbAs moves saveDbPath to the new file, while curDbPath stays on the work database.
  EXPECT_EQ(SaveDbAs(s, merged).kind, SaveOutcome::Saved);
  EXPECT_EQ(s.saveDbPath, merged);
  EXPECT_EQ(fixture::rows(merged), fixture::rows(s.workDbPath()));
  // The copy gets the same type code as wide.mdb below, the code that opens as this program's own
  // database.
  EXPECT_EQ(chkMdbType(merged), 1);
}

TEST(StoredDb, ForeignDatabasesAreRecognised) {
  TestEnv env;
  const QString noTable = env.path("other.mdb");
  fixture::sql(noTable, "CREATE TABLE customers(id INTEGER);");
  const QString lower = env.path("lower.mdb");
  fixture::sql(lower, "CREATE TABLE www(a,b,c,d,e,f,g,h,i,j,k,l,m,n);");
  const QString ncsa = env.path("ncsa.mdb");
  fixture::sql(ncsa, "CREATE TABLE WWW(a,b,c,d,e,f,g,h);");
  const QString wide = env.path("wide.mdb");
  fixture::sql(wide, "CREATE TABLE x(a); CREATE TABLE WWW(a,b,c);");
  // The type check gives 0 when there is no WWW table and also for the lowercase www, 2 for the
  // eight-column WWW, and 1 for the three-column WWW that sits beside another table.
  EXPECT_EQ(chkMdbType(noTable), 0);
  EXPECT_EQ(chkMdbType(lower), 0);
  EXPECT_EQ(chkMdbType(ncsa), 2);
  EXPECT_EQ(chkMdbType(wide), 1);

  // Each refused kind, with its dialog title and the reason that follows the path.
  struct Case {
    QString path;
    const char* title;
    const char* text;
  } cases[] = {
      {noTable, "読込ｴﾗｰ", "上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。"},
      {lower, "読込ｴﾗｰ", "上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。"},
      {ncsa, "読込不可", "上記ﾌｧｲﾙはNCSA型式のmdbﾌｧｲﾙです。NCSA型式用のTavrin-N.exeをご使用下さい。"},
  };
  // Every case gets a fresh session and one queued OK; the run stops instead of failing, the
  // message is the path, CRLF, then the reason, and dataState stays 0.
  for (const auto& c : cases) {
    Session s = fixture::session(env);
    s.cmdFiles = {c.path};
    env.prompter().expectMessage(c.title, ui::ButtonOk, 20);
    fixture::Observer o;
    EXPECT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Stopped);
    EXPECT_EQ(env.prompter().asked().last().text, c.path + "\r\n" + c.text);
    EXPECT_EQ(s.dataState, 0);
  }
}

TEST(StoredDb, FilesThatAreNotDatabasesFailWithTheirReason) {
  TestEnv env;
  const QString good = savedDb(env, "good.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a"));
  QFile f(good);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The first half of a valid saved file's bytes, giving a truncated database.
  const QString cut = env.writeFile("cut.mdb", bytes.left(bytes.size() / 2));
  // Unlike the foreign databases above, these are not databases at all: no prompt is queued, the
  // run ends Failed and the reason comes back in description.
  for (const QString& path : {env.writeFile("text.mdb", "this is not a database\n"), cut,
                              env.writeFile("empty.mdb", ""), env.path("missing.mdb")}) {
    // Labels any failure with the path being tested.
    SCOPED_TRACE(path.toStdString());
    Session s = fixture::session(env);
    s.cmdFiles = {path};
    fixture::Observer o;
    const OpenOutcome out = MdbOpenRun(s, o);
    EXPECT_EQ(out.kind, OpenOutcome::Failed);
    EXPECT_FALSE(out.description.isEmpty());
    EXPECT_EQ(s.dataState, 0);
  }
}

TEST(GetLogMdb, RefusedFilesAreAskedAbout) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a"));
  const QString c = savedDb(env, "c.mdb", line("3.3.3.3", "3/22/01", "4:00:00", "/d"));
  const QString other = env.path("other.mdb");
  // A table t and no WWW, so this file is refused as not this program's database.
  fixture::sql(other, "CREATE TABLE t(x);");
  {
    // No skips the refused file: the first is copied, the third appended.
    Session s = fixture::session(env);
    s.cmdFiles = {a, other, c};
    env.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonNo, 24);
    fixture::Observer o;
    const OpenOutcome out = MdbOpenRun(s, o);
    ASSERT_EQ(out.kind, OpenOutcome::Opened);
    // 1 row from a plus 1 from c.
    EXPECT_EQ(s.recordCount, 2);
    // The refusal reason is followed by the question that the Yes or No answer responds to.
    EXPECT_TRUE(env.prompter().asked().last().text.endsWith(
        "上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。\r\n処理を中断する場合は「はい」、継続する場合は「いいえ」を選択してください。"));
  }
  {
    // Yes stops: the view commands go off and the old state stays.
    Session s = fixture::session(env);
    s.cmdFiles = {a, other, c};
    env.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonYes, 24);
    fixture::Observer o;
    EXPECT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Stopped);
    // cancelFlag is false after the stop, and dataState 0 shows that no data was taken up.
    EXPECT_FALSE(s.cancelFlag);
    EXPECT_EQ(s.dataState, 0);
  }
  {
    // Every file refused with No: no work database, and opening it fails.
    Session s = fixture::session(env);
    // The same foreign file twice, so two refusals use up two queued Nos.
    s.cmdFiles = {other, other};
    env.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonNo, 24).expectMessage("読込ｴﾗｰ", ui::ButtonNo, 24);
    fixture::Observer o;
    EXPECT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Failed);
    // With nothing accepted, no work database file is created, which is why the run reports
    // Failed.
    EXPECT_FALSE(QFileInfo::exists(s.workDbPath()));
  }
  {
    // "中止" then Yes.
    Session s = fixture::session(env);
    s.cmdFiles = {a, c};
    env.prompter().expectMessage("読込中止", ui::ButtonYes, 24);
    fixture::Observer o;
    // With stopAfterChecks at 0 the observer asks to stop, which raises the 読込中止 prompt; Yes then
    // leaves only a's single row, so c is not appended.
    o.stopAfterChecks = 0;
    EXPECT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Stopped);
    EXPECT_EQ(fixture::rows(s.workDbPath()).size(), 1);
  }
}

TEST(GetLogMdb, AFileWhoseColumnsDoNotFitGoesToTheErrorReport) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a"));
  const QString odd = env.path("odd.mdb");
  // A WWW table of three columns that cannot take this program's rows.
  fixture::sql(odd, "CREATE TABLE WWW(a,b,c);");
  Session s = fixture::session(env);
  // The mismatch raises the run-time error prompt, and Ignore lets the run go on to completion.
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  // GetLogMdb is called directly: it completes, counts only a as taken, and the work database
  // holds a's one row.
  const RunResult r = GetLogMdb(s, {a, odd}, o);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.filesTaken, 1);
  EXPECT_EQ(fixture::rows(s.workDbPath()).size(), 1);
}

TEST(SaveDb, FailuresAreReportedAndLeaveTheOldFile) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a"));
  Session s = fixture::session(env);
  s.dataState = 1;
  s.curDbPath = a;
  // A folder that does not exist, so the copy cannot be written.
  s.saveDbPath = env.path("no/such/folder/x.mdb");
  env.prompter().expectMessage("保存ｴﾗｰ", ui::ButtonOk, 10);
  const SaveOutcome out = SaveDb(s);
  EXPECT_EQ(out.kind, SaveOutcome::Failed);
  EXPECT_TRUE(env.prompter().asked().last().text.contains("(ｴﾗｰｺｰﾄﾞ"));
  // Even a failed save reports the status line, here with a size of 0K.
  EXPECT_TRUE(out.statusText2.contains("（0Kﾊﾞｲﾄ）"));

  // A work database that vanished: the saved file of that name (saved there before, so
  // not asked about) is kept as it was.
  const QString kept = env.writeFile("kept.mdb", "old contents");
  s.curDbPath = env.path("gone.mdb");
  s.saveDbPath = s.savedDbPath = kept;
  env.prompter().expectMessage("保存ｴﾗｰ", ui::ButtonOk, 10);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Failed);
  QFile f(kept);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old contents");
}

// After a merge the save name is the first merged file: 上書き保存 asks before replacing
// it, as 名前を付けて保存 does, and once saved (or agreed) writes there without asking.
TEST(SaveDb, AsksBeforeReplacingAFileTheDataWasNotSavedTo) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a") + line("1.1.1.2", "3/20/01", "2:00:00", "/b"));
  const QString b = savedDb(env, "b.mdb", line("2.2.2.2", "3/21/01", "3:00:00", "/c") + line("2.2.2.3", "3/21/01", "4:00:00", "/d"));
  // a's rows before the merge, to show later that a No leaves the file untouched.
  const QStringList day = fixture::rows(a);
  Session s = fixture::session(env);
  fixture::Observer o;
  s.cmdFiles = {a, b};
  ASSERT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Opened);
  ASSERT_EQ(s.saveDbPath, a);
  const QStringList merged = fixture::rows(s.workDbPath());
  ASSERT_EQ(merged.size(), 4);

  env.prompter().expectMessage("上書き確認", ui::ButtonNo, 24);
  const SaveOutcome no = SaveDb(s);
  EXPECT_EQ(no.kind, SaveOutcome::Cancelled);
  // The question is the full path of the file followed by the overwrite question.
  EXPECT_EQ(env.prompter().asked().last().text, a + "を上書きしますか？");
  EXPECT_EQ(fixture::rows(a), day);
  EXPECT_EQ(s.saveDbPath, a);
  EXPECT_TRUE(no.statusText2.startsWith(QStringLiteral("保存ﾌｧｲﾙ名：a.mdb（")));

  env.prompter().expectMessage("上書き確認", ui::ButtonYes, 24);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  EXPECT_EQ(fixture::rows(a), merged);
  // The prompt count so far; later saves compare against it to show whether they asked.
  const qsizetype asked = env.prompter().asked().size();
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);  // the data's own file now
  EXPECT_EQ(env.prompter().asked().size(), asked);

  // Saved under another name, 上書き保存 writes there without asking.
  const QString other = env.writeFile("other.mdb", "older");
  env.prompter().expectMessage("上書き確認", ui::ButtonYes, 24);
  // other.mdb already exists, so SaveDbAs asks once; the SaveDb that follows writes there
  // silently, leaving one prompt more than before.
  ASSERT_EQ(SaveDbAs(s, other).kind, SaveOutcome::Saved);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  EXPECT_EQ(env.prompter().asked().size(), asked + 1);

  // New data forgets what was agreed: the same merge again asks again.
  ASSERT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Opened);
  env.prompter().expectMessage("上書き確認", ui::ButtonNo, 24);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Cancelled);
  // Every queued answer was used, none left over.
  EXPECT_TRUE(env.prompter().allAnswered());

  // A database opened alone is saved in place without a question.
  s.cmdFiles = {b};
  ASSERT_EQ(MdbOpenRun(s, o).kind, OpenOutcome::Opened);
  const QDateTime before = QFileInfo(b).lastModified();
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  // b's modification time is unchanged, so saving in place copied nothing.
  EXPECT_EQ(QFileInfo(b).lastModified(), before);
  // The two extra prompts are the SaveDbAs question and the repeated merge's question; the
  // in-place save added none.
  EXPECT_EQ(env.prompter().asked().size(), asked + 2);
}

// An import whose default save name is taken by an older file asks too; a new name does not.
TEST(SaveDb, AnImportAsksBeforeReplacingAnOlderFileOfItsDefaultName) {
  TestEnv env;
  const QByteArray lines = line("1.1.1.1", "3/20/01", "1:00:00", "/a") + line("1.1.1.2", "3/20/01", "2:00:00", "/b");
  // A file already holds the name the import will choose, ex0320.mdb for ex0320.log.
  const QString older = env.writeFile("ex0320.mdb", "an older save");
  Session s = fixture::session(env);
  fixture::Observer o;
  s.cmdFiles = {env.writeFile("ex0320.log", lines)};
  ASSERT_EQ(LogOpenRun(s, o).kind, OpenOutcome::Opened);
  // The default save name is the log's base name with .mdb, in the same folder.
  ASSERT_EQ(s.saveDbPath, older);
  env.prompter().expectMessage("上書き確認", ui::ButtonNo, 24);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Cancelled);
  QFile f(older);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "an older save");

  // A log of another day gets a name that no file holds yet, so both saves go through without a
  // question, and the only prompt counted is the earlier No.
  s.cmdFiles = {env.writeFile("ex0321.log", lines)};
  ASSERT_EQ(LogOpenRun(s, o).kind, OpenOutcome::Opened);
  ASSERT_EQ(s.saveDbPath, env.path("ex0321.mdb"));
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  EXPECT_EQ(SaveDb(s).kind, SaveOutcome::Saved);
  EXPECT_EQ(fixture::rows(env.path("ex0321.mdb")).size(), 2);
  EXPECT_EQ(env.prompter().asked().size(), 1);
}

TEST(SaveDbAs, AsksBeforeReplacingAndNeverCopiesAFileOntoItself) {
  TestEnv env;
  const QString a = savedDb(env, "a.mdb", line("1.1.1.1", "3/20/01", "1:00:00", "/a"));
  const QString existing = env.writeFile("existing.mdb", "keep me");
  Session s = fixture::session(env);
  // Set up as if a had been opened in place: dataState 2, with both the current and the save path
  // on a.
  s.dataState = 2;
  s.curDbPath = s.saveDbPath = a;

  env.prompter().expectMessage("上書き確認", ui::ButtonNo, 24);
  EXPECT_EQ(SaveDbAs(s, existing).kind, SaveOutcome::Cancelled);
  EXPECT_EQ(s.saveDbPath, a);
  EXPECT_EQ(env.prompter().asked().last().text, existing + "を上書きしますか？");

  env.prompter().expectMessage("上書き確認", ui::ButtonYes, 24);
  EXPECT_EQ(SaveDbAs(s, existing).kind, SaveOutcome::Saved);
  EXPECT_EQ(fixture::rows(existing), fixture::rows(a));
  EXPECT_EQ(s.curDbPath, a);  // the views keep using the opened file

  // Onto the file that is open in place: asked, then nothing is copied.
  s.saveDbPath = a;
  const QDateTime before = QFileInfo(a).lastModified();
  env.prompter().expectMessage("上書き確認", ui::ButtonYes, 24);
  EXPECT_EQ(SaveDbAs(s, a).kind, SaveOutcome::Saved);
  EXPECT_EQ(QFileInfo(a).lastModified(), before);
}

}  // namespace
