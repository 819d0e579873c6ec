// What an import makes of files that are not quite what they seem: an NCSA file whose
// query strings are full of commas, runs of lines that are no requests, and how the run
// is summed up for a script.

#include "analyzer/store/import_report.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_parser.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace {

// An NCSA combined line whose query holds many commas.
QByteArray combinedLine(int i) {
  QByteArray ids;
  for (int k = 0; k < 20; ++k) ids += (k ? "," : "") + QByteArray::number(100 + i + k);
  // The host cycles through .1 to .250, and the time varies with i. For example, i=0 gives
  // 07:10:10 and i=61 gives 07:11:21.
  return "10.0.0." + QByteArray::number(i % 250 + 1) + " - - [20/Mar/2001:07:" + QByteArray::number(10 + i / 60 % 50) +
         ":" + QByteArray::number(10 + i % 50) + " +0900] \"GET /items?ids=" + ids +
         " HTTP/1.1\" 200 512 \"http://example.com/a,b,c\" \"Mozilla/5.0 (X11; Linux x86_64)\"\n";
}

// Commas in the query and the referrer must not make the file check take an NCSA file as
// comma-separated. The check returns 1 and reports NcsaCombined.
TEST(ImportOutcome, AnNcsaFileWithCommaRichQueriesIsReadAsNcsa) {
  TestEnv env;
  // A first line with no commas, followed by five comma-heavy lines.
  QByteArray text = "10.0.0.1 - - [20/Mar/2001:07:00:00 +0900] \"GET / HTTP/1.1\" 200 1 \"-\" \"x\"\n";
  for (int i = 0; i < 5; ++i) text += combinedLine(i);
  const QString path = env.writeFile("access.log", text);
  logformats::LogKind kind = logformats::LogKind::Unknown;
  EXPECT_EQ(ChkLogFile(path, &kind), 1);
  EXPECT_EQ(kind, logformats::LogKind::NcsaCombined);

  Session s = fixture::session(env);
  fixture::Observer o;
  // The observer has no answers queued, so any prompt fails the test.
  const RunResult r = GetLogText(s, {path}, o);  // any question would fail the test
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.rows, 6);
  EXPECT_EQ(r.linesSkipped, 0);
  const QStringList rows = fixture::rows(s.workDbPath());
  ASSERT_EQ(rows.size(), 6);
  // The query is split from the stem at '?' and stored whole, commas included.
  EXPECT_TRUE(rows[1].endsWith("|GET|/items|ids=100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119"))
      << rows[1].toStdString();
}

TEST(ImportOutcome, ARunOfBadLinesIsListedThenCountedAndEveryGoodRowStays) {
  TestEnv env;
  QByteArray a, b;
  // A.log: 1000 good comma-separated lines.
  for (int i = 0; i < 1000; ++i) a += fixture::line("1.1.1.1", "3/20/01", "7:55:20", ("/a" + std::to_string(i)).c_str());
  int junk = 0;
  for (int i = 0; i < 1000; ++i) {
    b += combinedLine(i);
    // A stack trace written into the log now and then: 150 lines in all.
    if (i % 20 == 10)
      for (int k = 0; k < 3; ++k, ++junk) b += "    at com.example.Handler.run(Handler.java:" + QByteArray::number(k) + ")\n";
  }
  ASSERT_EQ(junk, 150);
  const QString pa = env.writeFile("A.log", a), pb = env.writeFile("B.log", b);

  Session s = fixture::session(env);
  QStringList said;
  // Messages are collected through the callback instead of being asked.
  store::UnattendedImport quiet([&](const QString& t) { said << t; });
  const RunResult r = ImportLogs(s, env.path("ab.mdb"), {pa, pb}, quiet);  // nobody is asked
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.rows, 2000);
  EXPECT_EQ(r.linesSkipped, 150);
  EXPECT_EQ(fixture::rows(env.path("ab.mdb")).size(), 2000);
  // The first 100 skipped lines are listed one by one. One more message then counts the remaining
  // 150−100 = 50, as said[100] shows.
  ASSERT_EQ(said.size(), 101);
  EXPECT_TRUE(said[0].startsWith("skipped: 実行時ｴﾗｰが発生しました: " + pb + " 12行目: ﾛｸﾞ行として読めません（NCSA: "))
      << said[0].toStdString();
  EXPECT_EQ(said[100], "skipped: " + pb + ": 50 more lines that could not be stored (not listed)");
  EXPECT_EQ(ImportSkipSummary(r), "150 lines could not be stored and were skipped");
  // Rows were stored, so skips alone do not make the run count as having stored nothing.
  EXPECT_FALSE(ImportStoredNothing(r));
}

// Builds RunResult values by hand and checks the closing line, the skip summary and the "stored
// nothing" flag.
TEST(ImportOutcome, TheClosingLinesSayWhatWasPartlyReadSkippedOrCut) {
  Session s;
  // The closing line writes the period as yyyy/MM/dd H:mm:ss with no leading zero on the hour, as
  // in "7:55:20".
  s.periodFirst = QDateTime(QDate(2001, 3, 20), QTime(7, 55, 20));
  s.periodLast = QDateTime(QDate(2001, 3, 21), QTime(8, 0, 0));
  struct Case {
    int files, partial;
    qint64 rows, skipped, cut;
    const char* closing;
    const char* skips;
    bool nothing;
  } cases[] = {
      {2, 0, 3, 0, 0, "imported 2 files, 3 rows, 2001/03/20 7:55:20 to 2001/03/21 8:00:00 -> o.mdb\n", "", false},
      {1, 1, 500, 0, 0, "imported 0 files, 1 partly read, 500 rows, 2001/03/20 7:55:20 to 2001/03/21 8:00:00 -> o.mdb\n", "",
       false},
      {1, 0, 7, 2, 3, "imported 1 files, 7 rows, 2001/03/20 7:55:20 to 2001/03/21 8:00:00 -> o.mdb\n",
       "2 lines could not be stored and were skipped; 3 texts were cut to the size of their column", false},
      {1, 0, 0, 4, 0, nullptr, "4 lines could not be stored and were skipped", true},
      {1, 1, 0, 0, 0, nullptr, "", true},
      {1, 0, 0, 0, 0, nullptr, "", false},  // every line filtered out: nothing went wrong
  };
  for (const Case& c : cases) {
    RunResult r;
    r.filesTaken = c.files;
    r.filesPartial = c.partial;
    r.rows = c.rows;
    r.linesSkipped = c.skipped;
    r.valuesCut = c.cut;
    // The closing line is checked only where the case gives one; the zero-row cases pass nullptr
    // and skip it. The table shows whole files are counted as filesTaken minus filesPartial: 1 − 1
    // gives "imported 0 files, 1 partly read". Skip and cut counts are joined with "; ".
    if (c.closing) {
      EXPECT_EQ(ImportClosingLine(r, s, "o.mdb"), QString::fromUtf8(c.closing));
    }
    EXPECT_EQ(ImportSkipSummary(r), QString::fromUtf8(c.skips));
    // "Stored nothing" is true only with 0 rows plus something skipped or partly read. With 0 rows
    // and nothing wrong it is false.
    EXPECT_EQ(ImportStoredNothing(r), c.nothing) << c.rows << " " << c.skipped;
  }
}

}  // namespace
