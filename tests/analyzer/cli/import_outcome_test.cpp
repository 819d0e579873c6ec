// How `tavrin-cli import` ends on files that are partly bad: which rows it keeps, what it
// says about the rest, and its exit status.

#include "tests/support/gzip_bytes.h"
#include "tests/support/test_env.h"

#include "tests/analyzer/cli/cli_text_run.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

CliText cli(const QStringList& args) { return runCliText(args); }

QByteArray iisLine(int i, const QByteArray& url = "/a.htm", const char* date = "3/20/01") {
  return "1.1.1." + QByteArray::number(i % 250 + 1) + ", -, " + date + ", 7:55:20, W3SVC1, WEB1, 192.168.1.2, 1, 2, 3, 200, 0, GET, " +
         url + ", -,\r\n";
}

QByteArray combinedLine(int i) {
  QByteArray ids;
  for (int k = 0; k < 20; ++k) ids += (k ? "," : "") + QByteArray::number(100 + i + k);
  return "10.0.0.1 - - [20/Mar/2001:08:00:00 +0900] \"GET /items?ids=" + ids +
         " HTTP/1.1\" 200 512 \"-\" \"Mozilla/5.0 (X11; Linux x86_64)\"\n";
}

// The first value of a one-column query, as the CSV output writes it.
QString value(const QString& db, const QString& query) {
  const CliText q = cli({"query", db, query});
  return q.out.section(QStringLiteral("\r\n"), 1, 1);
}
QString count(const QString& db) { return value(db, QStringLiteral("SELECT Count(*) FROM WWW")); }

TEST(ImportOutcome, ARunOfBadLinesInOneFileKeepsTheGoodRowsOfEveryFile) {
  TestEnv env;
  QByteArray a, b;
  for (int i = 0; i < 1000; ++i) a += iisLine(i);
  for (int i = 0; i < 1000; ++i) {
    b += combinedLine(i);
    if (i % 20 == 10)
      for (int k = 0; k < 3; ++k) b += "    at com.example.Handler.run(Handler.java:" + QByteArray::number(k) + ")\n";
  }
  const QString out = env.path("ab.mdb");
  const CliText r = cli({"import", "-o", out, env.writeFile("A.log", a), env.writeFile("B.log", b)});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("imported 2 files, 2000 rows, ")) << r.out.toStdString();
  EXPECT_EQ(r.err.count(QStringLiteral("行目: ﾛｸﾞ行として読めません")), 100) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("B.log: 50 more lines that could not be stored (not listed)")));
  EXPECT_TRUE(r.err.contains(QStringLiteral("tavrin-cli: 150 lines could not be stored and were skipped")));
  EXPECT_FALSE(r.err.contains(QStringLiteral("giving up")));
  EXPECT_EQ(count(out), QStringLiteral("2000"));
}

TEST(ImportOutcome, CommaRichNcsaLinesAndLongUrlsAreStoredWhole) {
  TestEnv env;
  const QByteArray longUrl = "/search/" + QByteArray(400, 'q') + ".htm";
  const QString ncsa = env.writeFile("access.log", combinedLine(0) + combinedLine(1) + combinedLine(2));
  const QString iis = env.writeFile("ex.log", iisLine(1) + iisLine(2, longUrl));
  const QString out = env.path("o.mdb");
  const CliText r = cli({"import", "-o", out, ncsa, iis});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("imported 2 files, 5 rows, ")) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  EXPECT_EQ(value(out, QStringLiteral("SELECT 対象URL FROM WWW WHERE 対象URL Like '/search/*'")), QString::fromLatin1(longUrl));
  QString ids;
  for (int k = 0; k < 20; ++k) ids += (k ? "," : "") + QString::number(102 + k);
  EXPECT_EQ(value(out, QStringLiteral("SELECT ﾊﾟﾗﾒｰﾀ FROM WWW WHERE 対象URL = '/items' ORDER BY ﾊﾟﾗﾒｰﾀ DESC")),
            "\"ids=" + ids + "\"");
}

TEST(ImportOutcome, AMissingFileIsReportedOnceAndTheOthersAreRead) {
  TestEnv env;
  const QString missing = env.path("nosuch.log");
  const QString out = env.path("o.mdb");
  const CliText r = cli({"import", "-o", out, missing, env.writeFile("a.log", iisLine(1) + iisLine(2))});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("imported 1 files, 2 rows, ")) << r.out.toStdString();
  EXPECT_EQ(r.err.count(QStringLiteral("ファイルが見つかりません")), 1) << r.err.toStdString();
  EXPECT_EQ(r.err.count(missing), 1) << r.err.toStdString();
  EXPECT_EQ(count(out), QStringLiteral("2"));
}

TEST(ImportOutcome, NothingStoredIsAFailureWithItsReasons) {
  TestEnv env;
  QByteArray bad;
  for (int i = 0; i < 5; ++i) bad += iisLine(i, "/a.htm", "13/45/01");
  const QString out = env.path("o.mdb");
  const CliText r = cli({"import", "-o", out, env.writeFile("bad.log", bad)});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err.count(QStringLiteral("日付・時刻を変換できません（13/45/01 7:55:20）")), 5) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("no line could be stored; ") + out + QStringLiteral(" was not written")));
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_FALSE(QFileInfo::exists(out + ".part"));
}

TEST(ImportOutcome, ATruncatedCompressedFileCountsAsPartlyRead) {
  TestEnv env;
  QByteArray text;
  for (int i = 0; i < 30000; ++i) text += iisLine(i, "/p" + QByteArray::number(i));
  const QByteArray packed = gzipBytes(text);
  const QString whole = env.writeFile("a.log.gz", packed + QByteArray(4096, '\0'));  // padded, as gzip allows
  const QString cut = env.writeFile("b.log.gz", packed.left(packed.size() / 2));
  const CliText r = cli({"import", "-o", env.path("o.mdb"), whole, cut});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("imported 1 files, 1 partly read, ")) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("truncated"))) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("壊れています"))) << r.err.toStdString();
}

}  // namespace
