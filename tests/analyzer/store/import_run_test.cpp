/*
 * Tests for the log import entry points. GetLogText reads a list of files into the session's work
 * database. LogOpenRun runs that import on the session's command-line files and then sets the
 * loaded state, the save-file name and the status texts. The helpers cover the status texts, the
 * error text, the default save path and the file dialog pick. Prompts are scripted through the
 * TestEnv prompter, and progress and stop presses through fixture::Observer. Each test queues its
 * button answers first, then checks the RunResult, the Session fields and the rows left in the
 * work database.
 */
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "common/cp932.h"
#include "common/run_errors.h"
#include "common/user_folders.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>

namespace {

using fixture::line;

// Three lines mixing date forms (03/20/2001 and 3/21/01), an IPv6 client, and a query ending in a
// comma.
QByteArray threeLines() {
  return line("192.168.1.5", "03/20/2001", "7:55:20", "/index.htm") +
         line("10.0.0.1", "03/20/2001", "8:00:00", "/a.asp", "a=1,b=2,") +
         line("2001:db8::1", "3/21/01", "23:59:59", "/img/logo.gif");
}

TEST(GetLogText, ImportsEveryFileIntoAFreshWorkDatabase) {
  TestEnv env;
  Session s = fixture::session(env);
  // The extra "\r\n" makes a blank last line, which adds no row: 3 rows from a plus 2 from b gives
  // 5.
  const QString a = env.writeFile("logs/ex010320.log", threeLines() + "\r\n");  // ends in two line breaks
  const QString b = env.writeFile("logs/ex010321.log", line("1.1.1.1", "3/22/01", "0:00:01", "/b.htm") +
                                                          line("1.1.1.2", "3/22/01", "0:00:02", "/c.htm"));
  fixture::Observer o;
  const RunResult r = GetLogText(s, {a, b}, o);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.rows, 5);
  EXPECT_EQ(s.recordCount, 5);
  EXPECT_EQ(o.begun, 1);
  EXPECT_EQ(o.ended, 1);
  // One caption per file, numbered "n／total".
  EXPECT_EQ(o.captions, (QStringList{"Logﾃﾞｰﾀ読込中.... (1／2)", "Logﾃﾞｰﾀ読込中.... (2／2)"}));
  EXPECT_TRUE(o.label1.contains(QStringLiteral("....ｲﾝﾃﾞｯｸｽ構築中....しばらくお待ち下さい")));
  // The period spans both files: from the first line of a to the last line of b.
  EXPECT_EQ(s.periodFirst, db::wallClock(QDate(2001, 3, 20), QTime(7, 55, 20)));
  EXPECT_EQ(s.periodLast, db::wallClock(QDate(2001, 3, 22), QTime(0, 0, 2)));

  const QStringList rows = fixture::rows(s.workDbPath());
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0], "192.168.1.5|-|2001-03-20 07:55:20|W3SVC1|WEB1|192.168.1.2|10|20|30|200(正常)|0|GET|/index.htm|-");
  // The stored query is "a=1,b=2", without the trailing comma of the line's query.
  EXPECT_TRUE(rows[1].endsWith("|/a.asp|a=1,b=2"));

  // The three indexes are there, named after their columns.
  auto database = db::Database::open(s.workDbPath());
  // The names are sorted again on both sides, so the comparison does not depend on how SQLite
  // orders the Japanese names.
  auto rs = database->openRecordSet(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
  QStringList names;
  for (rs->moveFirst(); !rs->eof(); rs->moveNext()) names << rs->value(0).toString();
  names.sort();
  QStringList want{"接続日時", "対象URL", "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"};
  want.sort();
  EXPECT_EQ(names, want);

  // A second import starts from an empty table.
  const RunResult again = GetLogText(s, {b}, o);
  EXPECT_EQ(again.rows, 2);
  EXPECT_EQ(fixture::rows(s.workDbPath()).size(), 2);
}

TEST(GetLogText, StoresFullWidthTextAndLongRequestsWholeAndCountsWhatItCuts) {
  TestEnv env;
  Session s = fixture::session(env);
  const QString wide = QStringLiteral("/製品/") + QString(200, QChar(0x3042));
  const QByteArray longClient(300, 'c');
  // A query of 1<<20 = 1,048,576 'p' bytes after "ids=".
  const QByteArray big = "ids=" + QByteArray(1 << 20, 'p');  // a 1 MB query string
  const QString path = env.writeFile(
      "w.log", line("1.1.1.1", "1/2/03", "0:00:00", cp932::encode(wide).constData()) +
                   line(longClient.constData(), "1/2/03", "0:00:01", "/x", big.constData(), " 999 "));
  fixture::Observer o;
  const RunResult r = GetLogText(s, {path}, o);
  ASSERT_EQ(r.rows, 2);
  auto database = db::Database::open(s.workDbPath());
  auto rs = database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時"));
  rs->moveFirst();
  EXPECT_EQ(rs->value(store::ColUrl).toString(), wide);  // 408 bytes, whole
  rs->moveNext();
  EXPECT_EQ(rs->value(store::ColParams).toString(), QString::fromLatin1(big));
  // The other texts keep their columns' sizes, and each cut is counted.
  EXPECT_EQ(rs->value(store::ColClient).toString(), QString(255, u'c'));
  // The padded status " 999 " is stored trimmed.
  EXPECT_EQ(rs->value(store::ColStatus).toString(), QStringLiteral("999"));
  EXPECT_EQ(r.valuesCut, 1);
  EXPECT_EQ(r.linesSkipped, 0);
}

TEST(GetLogText, FilteredLinesAreNotStored) {
  TestEnv env;
  Session s = fixture::session(env);
  // With notExtFlg set, GetNotExtList builds the exclusion list. ".GIF" and ".jpg" are both
  // dropped whatever their case, while "/gifts/index.htm" stays because only the extension
  // decides. That leaves 1 row.
  s.prefs.notExtFlg = 1;
  GetNotExtList(s);
  const QString path = env.writeFile("f.log", line("1.1.1.1", "1/2/03", "0:00:00", "/a.GIF") +
                                                  line("1.1.1.1", "1/2/03", "0:00:01", "/b.jpg") +
                                                  line("1.1.1.1", "1/2/03", "0:00:02", "/gifts/index.htm"));
  fixture::Observer o;
  EXPECT_EQ(GetLogText(s, {path}, o).rows, 1);

  // Every line filtered: an empty table and a count of 0.
  const QString images = env.writeFile("g.log", line("1.1.1.1", "1/2/03", "0:00:00", "/a.gif") +
                                                    line("1.1.1.1", "1/2/03", "0:00:01", "/b.png"));
  Session t = fixture::session(env);
  t.periodFirst = t.periodLast = QDateTime(QDate(2000, 1, 1), QTime(0, 0));  // from an earlier import
  t.prefs.notExtFlg = 1;  // the list is rebuilt from the settings by the import itself
  t.cmdFiles = {images};
  // LogOpenRun takes its files from cmdFiles.
  const OpenOutcome out = LogOpenRun(t, o);
  EXPECT_EQ(out.kind, OpenOutcome::Opened);
  EXPECT_EQ(out.statusText1, QStringLiteral("【】総ﾚｺｰﾄﾞ数 0件"));
  EXPECT_TRUE(fixture::rows(t.workDbPath()).isEmpty());
}

TEST(GetLogText, BadRowsAreReportedWithFileAndLineAndAnsweredAsAsked) {
  TestEnv env;
  const QString path = env.writeFile("bad.log", line("1.1.1.1", "1/2/03", "0:00:00", "/a") +
                                                    line("1.1.1.2", "13/45/2003", "0:00:00", "/b") +
                                                    line("1.1.1.3", "1/2/03", "0:00:00", "/c") +
                                                    "1.1.1.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, many, 2, 3, 200, 0, GET, /d, -,\r\n");
  struct Case {
    std::vector<int> answers;  // buttons pressed in turn
    RunEnd end;
    int rows;  // rows stored (Completed only)
  } cases[] = {
      {{ui::ButtonIgnore, ui::ButtonIgnore}, RunEnd::Completed, 2},
      {{ui::ButtonRetry, ui::ButtonIgnore, ui::ButtonIgnore}, RunEnd::Completed, 2},
      {{ui::ButtonAbort}, RunEnd::Aborted, 0},
      {{ui::ButtonYes}, RunEnd::Failed, 0},  // any other answer passes the error on
  };
  for (const auto& c : cases) {
    // Each case has its own TestEnv, so the prompts and the work database do not carry over; the
    // log file is shared.
    TestEnv caseEnv;
    Session s = fixture::session(caseEnv);
    for (int a : c.answers) caseEnv.prompter().expectMessage("実行時ｴﾗｰが発生しました", a, 32);
    fixture::Observer o;
    const RunResult r = GetLogText(s, {path}, o);
    EXPECT_EQ(r.end, c.end);
    const auto& asked = caseEnv.prompter().asked();
    ASSERT_FALSE(asked.isEmpty());
    // The place prefix is "<path> N行目: ".
    EXPECT_TRUE(asked[0].text.startsWith(path + " 2行目: ")) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains("13/45/2003"));
    if (c.end == RunEnd::Completed) {
      EXPECT_EQ(r.rows, c.rows);
      EXPECT_TRUE(asked.last().text.startsWith(path + " 4行目: 作業時間(ﾐﾘ秒)")) << asked.last().text.toStdString();
      EXPECT_EQ(fixture::rows(s.workDbPath()).size(), c.rows);
    }
    if (c.end == RunEnd::Failed) {
      EXPECT_TRUE(r.description.contains("2行目"));
    }
    // The progress window is closed once, whichever way the run ended.
    EXPECT_EQ(o.ended, 1);
  }
}

TEST(GetLogText, LongFilesKeepEveryRowInOrderAndReportTheRightLine) {
  // Thousands of lines, with blank and filtered ones among them: rows come in file
  // order, and a bad row far down is reported with its own line number.
  TestEnv env;
  QByteArray lines;
  int expected = 0;
  for (int i = 1; i <= 9000; ++i) {
    const QByteArray url = "/p" + QByteArray::number(i) + (i % 7 == 0 ? ".gif" : ".htm");
    if (i % 1000 == 0)
      lines += "   \r\n";
    else if (i == 8765)
      lines += line("1.1.1.1", "1/2/03", "25:00:00", url.constData());
    else {
      lines += line("1.1.1.1", "1/2/03", "0:00:00", url.constData());
      if (i % 7 != 0) ++expected;
    }
  }
  const QString path = env.writeFile("long.log", lines);
  Session s = fixture::session(env);
  s.prefs.notExtFlg = 1;
  env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  const RunResult r = GetLogText(s, {path}, o);
  ASSERT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.rows, expected);
  // Blank and filtered lines raise no prompt; only the hour-25 line is asked about.
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_TRUE(env.prompter().asked()[0].text.startsWith(path + " 8765行目: ")) << env.prompter().asked()[0].text.toStdString();
  const QStringList stored = fixture::rows(s.workDbPath());
  ASSERT_EQ(stored.size(), expected);
  int at = 0;
  // Walks the same numbering, skipping the same lines, so the rows are checked in file order.
  for (int i = 1; i <= 9000 && at < stored.size(); ++i) {
    if (i % 1000 == 0 || i == 8765 || i % 7 == 0) continue;
    ASSERT_TRUE(stored[at++].contains("|/p" + QString::number(i) + ".htm|")) << i;
  }
}

TEST(GetLogText, FilesWithoutATestLineGoThroughTheErrorReport) {
  TestEnv env;
  Session s = fixture::session(env);
  const QString one = env.writeFile("one.log", line("1.1.1.1", "1/2/03", "0:00:00", "/a"));
  const QString empty = env.writeFile("empty.log", "");
  const QString missing = env.path("missing.log");
  // Ignore takes the one-line file as if accepted; the empty file has nothing; the
  // missing file is reported once and skipped, not opened again to fail a second time.
  for (int i = 0; i < 3; ++i) env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  fixture::Observer o;
  const RunResult r = GetLogText(s, {one, missing, empty}, o);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.rows, 1);
  // The one-line file and the empty file are counted as taken; the missing file is not.
  EXPECT_EQ(r.filesTaken, 2);
  const auto& asked = env.prompter().asked();
  ASSERT_EQ(asked.size(), 3);
  EXPECT_TRUE(asked[0].text.startsWith(one));
  // Prompts come in the order the files were given.
  EXPECT_TRUE(asked[1].text.startsWith(missing));
  EXPECT_TRUE(asked[1].text.contains(QStringLiteral("ファイルが見つかりません")));
  EXPECT_TRUE(asked[2].text.startsWith(empty));
}

// A file that is not a log raises the "読込ｴﾗｰ" question. No skips that file and goes on; Yes stops
// the whole open.
TEST(GetLogText, RefusedFilesAreSkippedOrStopTheRun) {
  TestEnv env;
  const QString good = env.writeFile("ex0320.log", threeLines());
  const QString text = env.writeFile("notes.log", "just\nsome text\n");
  {
    Session s = fixture::session(env);
    env.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonNo, 24);
    fixture::Observer o;
    const RunResult r = GetLogText(s, {text, good}, o);
    EXPECT_EQ(r.end, RunEnd::Completed);
    EXPECT_EQ(r.rows, 3);
  }
  {
    Session s = fixture::session(env);
    s.curDbPath = "old.mdb";
    s.dataState = 2;
    // The first good file is stored, and the run stops at the text file before the second copy is
    // read, so 3 rows stay rather than 6.
    s.cmdFiles = {good, text, good};
    env.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonYes, 24);
    fixture::Observer o;
    const OpenOutcome out = LogOpenRun(s, o);
    EXPECT_EQ(out.kind, OpenOutcome::Stopped);
    // A stopped open clears cancelFlag but keeps the earlier curDbPath and dataState.
    EXPECT_FALSE(s.cancelFlag);
    EXPECT_EQ(s.curDbPath, "old.mdb");
    EXPECT_EQ(s.dataState, 2);
    EXPECT_EQ(fixture::rows(s.workDbPath()).size(), 3);  // rows stored before the stop stay
  }
  {
    TestEnv other;
    Session s = fixture::session(other);
    // A binary file is refused the same way. Answering No leaves no file taken.
    const QString binary = other.writeFile("bin.log", QByteArray("\x7f" "ELF\x02\x01\x00\n\x00\x00\x01\n\xff", 13));
    other.prompter().expectMessage("読込ｴﾗｰ", ui::ButtonNo, 24);
    fixture::Observer o;
    EXPECT_EQ(GetLogText(s, {binary}, o).filesTaken, 0);
  }
}

TEST(GetLogText, StopButtonAsksAndEitherGoesOnOrKeepsWhatWasStored) {
  TestEnv env;
  const QString path = env.writeFile("ex.log", threeLines());
  {
    Session s = fixture::session(env);
    env.prompter().expectMessage("読込中止", ui::ButtonNo, 24);
    fixture::Observer o;
    // With stopAfterChecks at 0 the question comes at the first check. No lets all 3 rows in.
    o.stopAfterChecks = 0;
    const RunResult r = GetLogText(s, {path}, o);
    EXPECT_EQ(r.end, RunEnd::Completed);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(o.declined, 1);
  }
  {
    Session s = fixture::session(env);
    env.prompter().expectMessage("読込中止", ui::ButtonYes, 24);
    fixture::Observer o;
    // With stopAfterChecks at 1 and the answer Yes, the 2 rows stored before the stop stay.
    // dataState stays 0, so nothing is marked loaded.
    o.stopAfterChecks = 1;
    s.cmdFiles = {path};
    const OpenOutcome out = LogOpenRun(s, o);
    EXPECT_EQ(out.kind, OpenOutcome::Stopped);
    EXPECT_EQ(fixture::rows(s.workDbPath()).size(), 2);
    EXPECT_EQ(s.dataState, 0);
  }
}

TEST(GetLogText, StopWorksWhileEveryLineIsFilteredOut) {
  TestEnv env;
  QByteArray lines;
  // 600 filtered lines, then one line that would be stored.
  for (int i = 0; i < 600; ++i) lines += line("1.1.1.1", "1/2/03", "0:00:00", "/a.gif");
  lines += line("1.1.1.1", "1/2/03", "0:00:01", "/last.htm");
  const QString path = env.writeFile("images.log", lines);
  Session s = fixture::session(env);
  s.prefs.notExtFlg = 1;
  struct Slow : fixture::Observer {
    // Events take a while, so the time to serve them again comes within the file.
    void letEventsRun() override { QThread::msleep(60); }
  } o;
  o.stopAfterChecks = 0;
  env.prompter().expectMessage("読込中止", ui::ButtonYes, 24);
  const RunResult r = GetLogText(s, {path}, o);
  // The run stops with 0 rows, so the stop is taken while only filtered lines are being read,
  // before the last line.
  EXPECT_EQ(r.end, RunEnd::Stopped);
  EXPECT_EQ(r.rows, 0);
}

TEST(LogOpenRun, SetsTheLoadedStateAndNamesTheSaveFile) {
  TestEnv env;
  Session s = fixture::session(env);
  s.cmdFiles = {env.writeFile("logs/ex010320.log.1", threeLines())};
  fixture::Observer o;
  const OpenOutcome out = LogOpenRun(s, o);
  ASSERT_EQ(out.kind, OpenOutcome::Opened);
  EXPECT_EQ(s.dataState, 1);
  EXPECT_EQ(s.curDbPath, s.workDbPath());
  // The ".log.1" ending is dropped from the save name: "ex010320.log.1" becomes "ex010320.mdb".
  EXPECT_EQ(s.saveDbPath, env.dir() + "ex010320.mdb");
  EXPECT_EQ(out.sizeBytes, QFileInfo(s.workDbPath()).size());
  // The range is the first and last day of the stored rows, 2001.03.20 to 2001.03.21, with 3
  // records.
  EXPECT_EQ(out.statusText1, QStringLiteral("【2001.03.20～2001.03.21】総ﾚｺｰﾄﾞ数 3件"));
  EXPECT_TRUE(out.statusText2.startsWith(QStringLiteral("保存ﾌｧｲﾙ名：ex010320.mdb（")));

  Session t = fixture::session(env);
  t.cmdFiles = {env.writeFile("data.txt", threeLines())};
  // "data.txt" is not taken as a log name. LogOpenRun returns Ignored and dataState stays 0.
  EXPECT_EQ(LogOpenRun(t, o).kind, OpenOutcome::Ignored);  // not a log name
  EXPECT_EQ(t.dataState, 0);
}

TEST(StatusTexts, SizesAndNames) {
  struct Case {
    qint64 bytes;
    const char* text;
  } cases[] = {{1572864, "1.5M"}, {1048575, "1023K"}, {0, "0K"}, {2097152, "2M"}, {5000, "4K"}};
  for (const auto& c : cases)
    EXPECT_EQ(SaveFileStatusText("/d/ex0320.mdb", c.bytes),
              QStringLiteral("保存ﾌｧｲﾙ名：ex0320.mdb（") + c.text + QStringLiteral("ﾊﾞｲﾄ）"));
  // FileNotFound is shown as code 53 after the text.
  EXPECT_EQ(OpenErrorText("x", run_error::FileNotFound), QStringLiteral("x(ｴﾗｰｺｰﾄﾞ53)"));

  Session s;
  s.appDir = "/nonexistent-folder/";
  // The extension is matched without regard to case (".LOG"). A name with no extension just gets
  // ".mdb". The folder need not exist.
  EXPECT_EQ(DefaultSaveDbPath(s, "/l/ex0320.LOG", ".log"), UserFilesDir(s.appDir) + "ex0320.mdb");
  EXPECT_EQ(DefaultSaveDbPath(s, "/l/access", ".log"), UserFilesDir(s.appDir) + "access.mdb");
}

TEST(TakeOpenDialogResult, KeepsFolderFilterAndAtMost99Files) {
  ui::FileDialogResult r;
  r.cancelled = false;
  r.filterIndex = 2;
  // 120 paths, ex000.log through ex119.log.
  for (int i = 0; i < 120; ++i) r.paths << QStringLiteral("/logs/ex%1.log").arg(i, 3, 10, QChar(u'0'));
  const OpenDialogPick pick = TakeOpenDialogResult(r);
  EXPECT_TRUE(pick.taken);
  EXPECT_EQ(pick.folder, "/logs/");
  // filterIndex 2 becomes fileTypInd 1.
  EXPECT_EQ(pick.fileTypInd, 1);
  // Only the first 99 paths are kept, in order: ex000 through ex098.
  ASSERT_EQ(pick.files.size(), 99);
  EXPECT_EQ(pick.files.first(), "/logs/ex000.log");
  EXPECT_EQ(pick.files.last(), "/logs/ex098.log");

  // A default result and an uncancelled result with no paths are both not taken.
  EXPECT_FALSE(TakeOpenDialogResult(ui::FileDialogResult{}).taken);
  ui::FileDialogResult empty;
  empty.cancelled = false;
  EXPECT_FALSE(TakeOpenDialogResult(empty).taken);
}

}  // namespace
