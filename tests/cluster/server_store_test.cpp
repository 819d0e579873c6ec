// The server store against the real local cluster of the test run (TAVRIN_TEST_SERVER,
// TAVRIN_CLUSTER_DIR): the same answers as a file imported from the same logs, the
// faults a user meets, imports that break off or run side by side, and rows moved
// between the server and database files.

#include "platform/db/engine.h"
#include "tests/cluster/cluster_support.h"
#include "tests/analyzer/cli/cli_text_run.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <unistd.h>

namespace {

// Logs with what tends to break a store: CP932 text, quotes, backslashes and commas in
// URLs, lines of equal times in two files, and W3C times in UTC read into a zone.
void writeAwkwardLogs(const QString& dir) {
  QByteArray iis;
  const char* clients[] = {"192.168.1.5", "192.168.2.9", "10.1.2.3", "203.0.113.7"};
  const QByteArray urls[] = {"/index.htm", "/a.asp", "/img/logo.gif", "/\x93\xfa\x96\x7b\x8c\xea.htm",
                             "/q\"x\".asp", "/back\\slash.htm", "/default.htm", "/it's.html"};
  const char* winStatus[] = {"0", "0", "0", "2", "0", "64"};
  const char* status[] = {"200", "200", "304", "404", "200", "500"};
  int n = 0;
  for (int day = 1; day <= 9; ++day) {
    for (int k = 0; k < 23; ++k, ++n) {
      // Every fourth line repeats the time before it: the order of equal times must hold.
      const int minute = (k / 4) * 4 + (k % 4 == 3 ? 2 : k % 4);
      iis += QByteArray(clients[n % 4]) + ", user" + QByteArray::number(n % 3) + ", 12/" + QByteArray::number(day) +
             "/26, " + QByteArray::number(k % 24) + ":" + QByteArray::number(minute).rightJustified(2, '0') +
             ":05, W3SVC1, WEB1, 10.0.0.1, " + QByteArray::number(n % 50) + ", " + QByteArray::number(100 + n) + ", " +
             QByteArray::number(1000 + 7 * n) + ", " + status[n % 6] + ", " + winStatus[n % 6] + ", GET, " +
             urls[n % 8] + ", " + (n % 5 == 0 ? QByteArray("a=1&b=\\x") : QByteArray("-")) + ",\r\n";
    }
  }
  writeFile(dir + QStringLiteral("/in261201.log"), iis);
  writeFile(dir + QStringLiteral("/access.log"),
            "203.0.113.9 - - [02/Dec/2026:10:00:05 +0900] \"GET /a,b.html?x=\\\"1\\\" HTTP/1.1\" 200 512 \"-\" "
            "\"agent, with comma\"\n"
            "203.0.113.9 - bob [02/Dec/2026:10:00:05 +0900] \"GET /c\\\\d.html HTTP/1.1\" 404 0 \"-\" \"x\"\n"
            "198.51.100.4 - - [05/Dec/2026:23:59:59 +0900] \"POST /form.asp HTTP/1.1\" 302 20 \"-\" \"y\"\n");
  writeFile(dir + QStringLiteral("/ex261206.log"),
            "#Software: test\r\n#Version: 1.0\r\n"
            "#Fields: date time c-ip cs-username cs-method cs-uri-stem cs-uri-query sc-status sc-bytes\r\n"
            "2026-12-06 14:59:59 198.51.100.7 - GET /w3c.htm a=1 200 100\r\n"
            "2026-12-06 15:00:00 198.51.100.7 - GET /w3c.htm - 200 100\r\n"
            "2026-12-07 03:30:00 192.168.1.5 - GET /late.htm - 500 0\r\n");
}

// The first line where two outputs part, for the failure message.
std::string firstDifference(const QString& a, const QString& b) {
  const QStringList x = a.split(QStringLiteral("\r\n")), y = b.split(QStringLiteral("\r\n"));
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
    if (x.value(i) != y.value(i))
      return QStringLiteral("line %1:\n  server: %2\n  file:   %3").arg(i + 1).arg(x.value(i), y.value(i)).toStdString();
  return {};
}

QStringList awkwardLogs(const QString& dir) {
  return {dir + QStringLiteral("/in261201.log"), dir + QStringLiteral("/access.log"),
          dir + QStringLiteral("/ex261206.log")};
}

class ServerStore : public OnClusterDatabase {
 protected:
  qint64 count() const {
    const CliText c = cli({"query", "SELECT COUNT(*) FROM WWW"});
    EXPECT_EQ(c.exit, 0) << c.err.toStdString();
    return c.out.split(QStringLiteral("\r\n")).value(1).toLongLong();
  }
};

TEST_F(ServerStore, EveryCommandAnswersAsTheFileDoes) {
  writeAwkwardLogs(dir.path());
  const QString file = dir.path() + QStringLiteral("/logs.mdb");
  const QStringList logs = awkwardLogs(dir.path());
  const CliText toFile = runCliText(QStringList{"import", "-o", file, "--time-zone", "Asia/Tokyo"} + logs);
  ASSERT_EQ(toFile.exit, 0) << toFile.err.toStdString();
  const CliText toServer = cli(QStringList{"import", "--time-zone", "Asia/Tokyo"} + logs);
  ASSERT_EQ(toServer.exit, 0) << toServer.err.toStdString();

  const QStringList pattern{"--pattern", "192.168.*"};
  const QList<QStringList> commands = {
      {"view", "--kind", "all"},
      QStringList{"view", "--kind", "private"} + pattern,
      QStringList{"view", "--kind", "global"} + pattern,
      {"view", "--kind", "specified", "--pattern", "NOT 10.*"},
      {"view", "--kind", "errors"},
      {"view", "--kind", "all", "--ok-only", "--from", "2026/12/02", "--to", "2026/12/05"},
      {"view", "--kind", "all", "--weekdays", "1,4,7", "--target", "home"},
      {"view", "--kind", "all", "--target", "data"},
      {"view", "--kind", "all", "--target", "default"},
      {"view", "--kind", "all", "--url", "*\\*"},
      {"view", "--kind", "all", "--url", "/[a-d]*.*"},
      {"view", "--kind", "all", "--url", "NOT *'*"},
      {"tally", "--report", "url"},
      QStringList{"tally", "--report", "url", "--kind", "private", "--ok-only"} + pattern,
      {"tally", "--report", "client-url"},
      {"tally", "--report", "client-url", "--kind", "errors", "--from", "2026/12/03"},
      {"tally", "--report", "url-time"},
      {"tally", "--report", "url-time", "--bucket", "hour"},
      {"tally", "--report", "url-time", "--bucket", "date"},
      {"tally", "--report", "url-time", "--bucket", "weekday", "--weekdays", "2,3"},
      {"tally", "--report", "url-time", "--bucket", "month"},
      {"tally", "--report", "url-time", "--bucket", "quarter"},
      {"tally", "--report", "url-time", "--bucket", "year"},
      {"tally", "--report", "url-time", "--bucket", "day", "--url", "*.htm"},
      {"tally", "--report", "weekday-hour"},
      {"tally", "--report", "weekday-hour", "--average", "--to", "2026/12/06"},
      {"query", "SELECT * FROM WWW"},
      {"query", "SELECT ﾕｰｻﾞ名, COUNT(*), SUM(送信ﾊﾞｲﾄ), Min(接続日時) FROM WWW GROUP BY ﾕｰｻﾞ名"},
      {"query", "SELECT DISTINCT ｼｽﾃﾑ状態 FROM WWW ORDER BY 1 DESC"},
      {"query", "SELECT Format(接続日時, 'Short Date') AS d, Weekday(接続日時), DatePart('h', 接続日時) FROM WWW "
                "WHERE 対象URL Like '*.htm' ORDER BY 接続日時 DESC"},
      {"query", "TRANSFORM COUNT(*) SELECT 対象URL FROM WWW GROUP BY 対象URL PIVOT Hour(接続日時)"},
      {"query", "SELECT COUNT(*) FROM (SELECT 対象URL FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '192.168.?.*')"},
      {"query", "--cp932", "SELECT 対象URL, ﾊﾟﾗﾒｰﾀ FROM WWW WHERE 対象URL = '/it''s.html'"},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(u' ').toStdString());
    QStringList onFile = command;
    onFile.insert(command.first() == u"query" ? command.size() - 1 : 1, file);
    const CliText fromFile = runCliText(onFile);
    const CliText fromServer = cli(command);
    ASSERT_EQ(fromFile.exit, 0) << fromFile.err.toStdString();
    ASSERT_EQ(fromServer.exit, 0) << fromServer.err.toStdString();
    EXPECT_GT(fromFile.out.count(u'\n'), 1);
    EXPECT_TRUE(fromServer.out == fromFile.out) << firstDifference(fromServer.out, fromFile.out);
  }
  // The shared report counts the same on both: its JSON equal but for when it was made.
  const auto reportOf = [&](const QStringList& store) {
    const QString out = dir.path() + QStringLiteral("/r%1.json").arg(store.size());
    const CliText r = store.isEmpty() ? cli({"report", "--format", "json", "-o", out})
                                      : runCliText(QStringList{"report", "--format", "json", "-o", out} + store);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    QFile f(out);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("\"made\"")); });
    return lines;
  };
  const QStringList fromServer = reportOf({}), fromFile = reportOf({file});
  EXPECT_GT(fromFile.size(), 100);
  EXPECT_TRUE(fromServer == fromFile) << firstDifference(fromServer.join("\r\n"), fromFile.join("\r\n"));

  // What the query command cannot say the same way is refused, not answered differently.
  const CliText division = cli({"query", "SELECT 送信ﾊﾞｲﾄ / 3 FROM WWW"});
  EXPECT_EQ(division.exit, 1);
  EXPECT_TRUE(division.err.contains(QStringLiteral("/"))) << division.err.toStdString();
}

TEST_F(ServerStore, AFileImportedBeforeIsSkippedUnlessAskedAgain) {
  writeAwkwardLogs(dir.path());
  const QString log = awkwardLogs(dir.path()).first();
  ASSERT_EQ(cli({"import", log}).exit, 0);
  const qint64 rows = count();
  EXPECT_EQ(rows, 9 * 23);
  const CliText second = cli({"import", log});
  EXPECT_TRUE(second.err.contains(QStringLiteral("imported before"))) << second.err.toStdString();
  EXPECT_EQ(count(), rows);
  ASSERT_EQ(cli({"import", "--again", log}).exit, 0);
  EXPECT_EQ(count(), 2 * rows);
}

TEST_F(ServerStore, TwoImportsAtOnceStoreEveryRowOnce) {
  // Two machines' logs, sent at the same time.
  QByteArray a, b;
  for (int i = 0; i < 40000; ++i) {
    const QByteArray time = QByteArray::number(i / 3600 % 24) + ":" + QByteArray::number(i / 60 % 60) + ":" +
                            QByteArray::number(i % 60);
    a += "10.0.0." + QByteArray::number(i % 200) + ", -, 12/1/26, " + time +
         ", W3SVC1, WEB1, 10.0.0.1, 1, 2, 3, 200, 0, GET, /a" + QByteArray::number(i % 97) + ".htm, -,\r\n";
    b += "10.9.0." + QByteArray::number(i % 200) + ", -, 12/2/26, " + time +
         ", W3SVC1, WEB2, 10.0.0.2, 1, 2, 3, 200, 0, GET, /b" + QByteArray::number(i % 89) + ".htm, -,\r\n";
  }
  writeFile(dir.path() + QStringLiteral("/a.log"), a);
  writeFile(dir.path() + QStringLiteral("/b.log"), b);
  QProcess first, second;
  const QStringList common{"--server", serverUrl(), "--database", database};
  first.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"), QStringList{"import", dir.path() + "/a.log"} + common);
  second.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"), QStringList{"import", dir.path() + "/b.log"} + common);
  ASSERT_TRUE(first.waitForFinished(300000) && second.waitForFinished(300000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(count(), 80000);
  const CliText perServer = cli({"query", "SELECT ｻｰﾊﾞｺﾝﾋﾟｭｰﾀ名, COUNT(*) FROM WWW GROUP BY ｻｰﾊﾞｺﾝﾋﾟｭｰﾀ名"});
  EXPECT_TRUE(perServer.out.contains(QStringLiteral("WEB1,40000\r\nWEB2,40000"))) << perServer.out.toStdString();
}

TEST_F(ServerStore, AnImportBrokenOffByAStoppedShardIsTakenBackAndARerunStoresEachRowOnce) {
  if (clusterDir().isEmpty()) GTEST_SKIP() << "no cluster folder to stop a shard in";
  QByteArray big;
  for (int i = 0; i < 1500000; ++i)
    big += "10.0." + QByteArray::number(i % 250) + ".1, -, 12/" + QByteArray::number(1 + i % 28) + "/26, 10:00:" +
           QByteArray::number(i % 60) + ", W3SVC1, WEB1, 10.0.0.1, 1, 2, 3, 200, 0, GET, /p" +
           QByteArray::number(i % 1000) + ".htm, -,\r\n";
  const QString log = dir.path() + QStringLiteral("/big.log");
  writeFile(log, big);
  const QString script = QStringLiteral(TAVRIN_SOURCE_DIR "/scripts/cluster");
  QProcess import;
  import.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"),
               {"import", log, "--server", serverUrl(), "--database", database});
  ASSERT_TRUE(import.waitForStarted());
  // Once rows are on their way, the second shard goes away.
  QThread::msleep(1500);
  const int stopped = QProcess::execute(script, {"stop", "--dir", clusterDir(), "--shard", "1"});
  ASSERT_EQ(stopped, 0);
  ASSERT_TRUE(import.waitForFinished(300000));
  const QString err = QString::fromUtf8(import.readAllStandardError());
  EXPECT_EQ(import.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("broken off"))) << err.toStdString();

  // A query while a shard is down fails: never a part of the rows as if it were all.
  const CliText partial = cli({"query", "SELECT COUNT(*) FROM WWW"});
  EXPECT_EQ(partial.exit, 1) << partial.out.toStdString();
  EXPECT_TRUE(partial.out.isEmpty());

  ASSERT_EQ(QProcess::execute(script, {"resume", "--dir", clusterDir()}), 0);
  EXPECT_EQ(count(), 0);  // nothing of the broken import shows
  const CliText again = cli({"import", log});
  ASSERT_EQ(again.exit, 0) << again.err.toStdString();
  EXPECT_EQ(count(), 1500000);
}

// 150,000 lines over 14 hours of one day, three to a second, the last with the target
// /p149999.htm.
void writeBigLog(const QString& path) {
  QByteArray log;
  for (int i = 0; i < 150000; ++i) {
    const int second = i / 3;
    log += "10.0.0." + QByteArray::number(i % 250) + ", -, 12/1/26, " + QByteArray::number(second / 3600) + ":" +
           QByteArray::number(second / 60 % 60) + ":" + QByteArray::number(second % 60) +
           ", W3SVC1, WEB1, 10.0.0.1, 1, 2, 3, 200, 0, GET, /p" + QByteArray::number(i) + ".htm, -,\r\n";
  }
  writeFile(path, log);
}

// The rows of WWW in a database file.
qint64 rowsOf(const QString& path) {
  const CliText c = runCliText({"query", path, "SELECT COUNT(*) FROM WWW"});
  EXPECT_EQ(c.exit, 0) << c.err.toStdString();
  return c.out.split(QStringLiteral("\r\n")).value(1).toLongLong();
}

TEST_F(ServerStore, AnExportHoldsTheRowsOfItsViewAndIsLikeAnImportedFile) {
  writeAwkwardLogs(dir.path());
  const QString file = dir.path() + QStringLiteral("/logs.mdb");
  const QStringList logs = awkwardLogs(dir.path());
  ASSERT_EQ(runCliText(QStringList{"import", "-o", file, "--time-zone", "Asia/Tokyo"} + logs).exit, 0);
  ASSERT_EQ(cli(QStringList{"import", "--time-zone", "Asia/Tokyo"} + logs).exit, 0);

  const QList<QStringList> views = {
      {"--kind", "all"},
      {"--kind", "private", "--pattern", "192.168.*"},
      {"--kind", "errors", "--from", "2026/12/03"},
      {"--kind", "all", "--ok-only", "--from", "2026/12/02", "--to", "2026/12/07", "--weekdays", "1,4,7"},
      {"--kind", "global", "--pattern", "192.168.*", "--target", "home"},
      {"--kind", "all", "--url", "*.htm"},
  };
  for (qsizetype i = 0; i < views.size(); ++i) {
    const QStringList& view = views[i];
    SCOPED_TRACE(view.join(u' ').toStdString());
    const QString out = dir.path() + QStringLiteral("/export%1.mdb").arg(i);
    const CliText exported = cli(QStringList{"export", "-o", out} + view);
    ASSERT_EQ(exported.exit, 0) << exported.err.toStdString();
    // The view shows the same rows in the same order on the export as on the file, and the
    // export holds no other row.
    const CliText onFile = runCliText(QStringList{"view", file} + view);
    const CliText onExport = runCliText(QStringList{"view", out} + view);
    ASSERT_EQ(onFile.exit, 0) << onFile.err.toStdString();
    EXPECT_TRUE(onExport.out == onFile.out) << firstDifference(onExport.out, onFile.out);
    const qint64 shown = onFile.out.count(QStringLiteral("\r\n")) - 1;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(rowsOf(out), shown);
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("exported %1 rows, 2026/12/").arg(shown))) << exported.out.toStdString();
  }

  // The whole export is laid out as the file import lays a file out, and merges like one.
  const QString all = dir.path() + QStringLiteral("/export0.mdb");
  {
    const auto exported = db::Database::open(all, db::OpenMode::ReadOnlyShared);
    const auto imported = db::Database::open(file, db::OpenMode::ReadOnlyShared);
    EXPECT_EQ(exported->tableNames(), imported->tableNames());
    const auto a = exported->fields(QStringLiteral("WWW")), b = imported->fields(QStringLiteral("WWW"));
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype c = 0; c < a.size(); ++c) {
      EXPECT_EQ(a[c].name, b[c].name);
      EXPECT_EQ(a[c].type, b[c].type) << a[c].name.toStdString();
    }
    QStringList ia = exported->indexNames(QStringLiteral("WWW")), ib = imported->indexNames(QStringLiteral("WWW"));
    ia.sort();
    ib.sort();
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(ia.size(), 3);
  }
  const QString withExport = dir.path() + QStringLiteral("/m1.mdb"), twice = dir.path() + QStringLiteral("/m2.mdb");
  ASSERT_EQ(runCliText({"merge", "-o", withExport, file, all}).exit, 0);
  ASSERT_EQ(runCliText({"merge", "-o", twice, file, file}).exit, 0);
  for (const QStringList& command : {QStringList{"view", "--kind", "all"}, QStringList{"tally", "--report", "url-time"}}) {
    SCOPED_TRACE(command.join(u' ').toStdString());
    QStringList x = command, y = command;
    x.insert(1, withExport);
    y.insert(1, twice);
    const CliText merged = runCliText(x), reference = runCliText(y);
    ASSERT_EQ(reference.exit, 0) << reference.err.toStdString();
    EXPECT_TRUE(merged.out == reference.out) << firstDifference(merged.out, reference.out);
  }
}

TEST_F(ServerStore, ALargeExportComesPartByPartInTheServersOrder) {
  const QString log = dir.path() + QStringLiteral("/big.log"), file = dir.path() + QStringLiteral("/big.mdb"),
                out = dir.path() + QStringLiteral("/export.mdb");
  writeBigLog(log);
  ASSERT_EQ(runCliText({"import", "-o", file, log}).exit, 0);
  ASSERT_EQ(cli({"import", log}).exit, 0);
  const CliText exported = cli({"export", "-o", out});
  ASSERT_EQ(exported.exit, 0) << exported.err.toStdString();
  EXPECT_TRUE(exported.out.startsWith(QStringLiteral("exported 150000 rows, 2026/12/01 0:00:00 to 2026/12/01 13:53:19")))
      << exported.out.toStdString();
  // Stored in time order, rows of one time in the order of the log.
  const CliText stored = runCliText({"query", out, "SELECT * FROM WWW"});
  const CliText inTimeOrder = runCliText({"query", file, "SELECT * FROM WWW ORDER BY 接続日時"});
  ASSERT_EQ(inTimeOrder.exit, 0) << inTimeOrder.err.toStdString();
  EXPECT_EQ(stored.out.count(u'\n'), 150001);
  EXPECT_TRUE(stored.out == inTimeOrder.out) << firstDifference(stored.out, inTimeOrder.out);
}

TEST_F(ServerStore, AnOlderFileStaysUnlessACompleteExportReplacesIt) {
  writeAwkwardLogs(dir.path());
  ASSERT_EQ(cli(QStringList{"import", "--time-zone", "Asia/Tokyo"} + awkwardLogs(dir.path())).exit, 0);
  const QString out = dir.path() + QStringLiteral("/old.mdb");
  writeFile(out, "an older file");
  const QByteArray before = fullDisk::checksum(out);
  const auto leftOver = [&] { return QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden); };

  const CliText refused = cli({"export", "-o", out});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("exists")) && refused.err.contains(QStringLiteral("--replace")))
      << refused.err.toStdString();
  EXPECT_EQ(fullDisk::checksum(out), before);

  // A database that is not there fails before anything is written.
  const QString missing = dir.path() + QStringLiteral("/none.mdb");
  const CliText noDatabase = runCliText({"export", "-o", missing, "--server", serverUrl(), "--database", "no_such_db"});
  EXPECT_EQ(noDatabase.exit, 1);
  EXPECT_TRUE(noDatabase.err.contains(QStringLiteral("no_such_db"))) << noDatabase.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_EQ(cli({"export", "-o", dir.path() + QStringLiteral("/no/such/folder.mdb")}).exit, 1);
  EXPECT_EQ(leftOver(), QStringList());

  // A disk that fills up part-way: the failure is told and the older file stays.
  QProcess full;
  full.setChildProcessModifier(fullDisk::limitTo(50000));
  full.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"),
             {"export", "-o", out, "--replace", "--server", serverUrl(), "--database", database});
  ASSERT_TRUE(full.waitForFinished(120000));
  EXPECT_EQ(full.exitCode(), 1);
  EXPECT_TRUE(full.readAllStandardError().contains("export failed"));
  EXPECT_EQ(fullDisk::checksum(out), before);
  EXPECT_EQ(leftOver(), QStringList());

  const CliText replaced = cli({"export", "-o", out, "--replace"});
  ASSERT_EQ(replaced.exit, 0) << replaced.err.toStdString();
  EXPECT_EQ(rowsOf(out), count());
  EXPECT_EQ(leftOver(), QStringList());
}

TEST_F(ServerStore, MergedDatabasesAnswerAsOneFileHoldingThemAll) {
  writeAwkwardLogs(dir.path());
  const QStringList logs = awkwardLogs(dir.path());
  const QString a = dir.path() + QStringLiteral("/a.mdb"), b = dir.path() + QStringLiteral("/b.mdb"),
                both = dir.path() + QStringLiteral("/both.mdb");
  ASSERT_EQ(runCliText({"import", "-o", a, "--time-zone", "Asia/Tokyo", logs[0]}).exit, 0);
  ASSERT_EQ(runCliText({"import", "-o", b, "--time-zone", "Asia/Tokyo", logs[1], logs[2]}).exit, 0);
  ASSERT_EQ(runCliText({"merge", "-o", both, a, b}).exit, 0);
  const QString notOurs = dir.path() + QStringLiteral("/other.mdb"), text = dir.path() + QStringLiteral("/text.mdb");
  db::Database::create(notOurs)->execute(QStringLiteral("CREATE TABLE customers(id INTEGER)"));
  writeFile(text, "not a database");

  // Files that are not this program's databases are refused as the file merge refuses them,
  // and the others go in.
  const CliText merged = cli({"merge", notOurs, a, text, b});
  ASSERT_EQ(merged.exit, 0) << merged.err.toStdString();
  EXPECT_TRUE(merged.err.contains(notOurs + QStringLiteral(": 上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。")))
      << merged.err.toStdString();
  EXPECT_TRUE(merged.err.contains(QStringLiteral("skipped: ") + text)) << merged.err.toStdString();
  EXPECT_TRUE(merged.out.startsWith(QStringLiteral("merged 2 files, %1 rows").arg(rowsOf(both)))) << merged.out.toStdString();

  const QList<QStringList> commands = {
      {"view", "--kind", "all"},
      {"view", "--kind", "errors"},
      {"tally", "--report", "url"},
      {"tally", "--report", "url-time", "--bucket", "hour"},
      {"tally", "--report", "weekday-hour"},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(u' ').toStdString());
    QStringList onFile = command;
    onFile.insert(1, both);
    const CliText fromFile = runCliText(onFile), fromServer = cli(command);
    ASSERT_EQ(fromServer.exit, 0) << fromServer.err.toStdString();
    EXPECT_TRUE(fromServer.out == fromFile.out) << firstDifference(fromServer.out, fromFile.out);
  }

  // Once merged, a file is left out unless asked again.
  const qint64 rows = count();
  const CliText second = cli({"merge", a});
  EXPECT_EQ(second.exit, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.contains(a + QStringLiteral(": merged before"))) << second.err.toStdString();
  EXPECT_EQ(count(), rows);
  ASSERT_EQ(cli({"merge", "--again", a}).exit, 0);
  EXPECT_EQ(count(), rows + rowsOf(a));
}

TEST_F(ServerStore, AMergeBrokenOffPartWayTakesThatFilesRowsBack) {
  writeAwkwardLogs(dir.path());
  const QString good = dir.path() + QStringLiteral("/good.mdb"), bad = dir.path() + QStringLiteral("/bad.mdb");
  ASSERT_EQ(runCliText({"import", "-o", good, awkwardLogs(dir.path()).first()}).exit, 0);
  // Enough rows that blocks are on the server before the row that cannot go there.
  writeBigLog(dir.path() + QStringLiteral("/big.log"));
  ASSERT_EQ(runCliText({"import", "-o", bad, dir.path() + QStringLiteral("/big.log")}).exit, 0);
  db::Database::open(bad)->execute(QStringLiteral("UPDATE WWW SET 接続日時 = 'garbage' WHERE 対象URL = '/p149999.htm'"));

  const CliText broken = cli({"merge", good, bad});
  EXPECT_EQ(broken.exit, 1);
  EXPECT_TRUE(broken.err.contains(QStringLiteral("broken off")) && broken.err.contains(QStringLiteral("150000行目")))
      << broken.err.toStdString();
  EXPECT_EQ(count(), rowsOf(good));
  // The file stored before the break stays recorded.
  EXPECT_TRUE(cli({"merge", good}).err.contains(QStringLiteral("merged before")));
}

TEST(ServerFaults, AreToldClearlyAndAtOnce) {
  if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  struct Case {
    QStringList args;
    QString says;
  };
  const QList<Case> cases = {
      // Nothing listens on port 9 of the loopback.
      {{"query", "--server", "http://127.0.0.1:9", "SELECT 1"}, QStringLiteral("接続できません")},
      {{"query", "--server", serverUrl(), "--user", "nobody", "SELECT 1"}, QStringLiteral("ﾕｰｻﾞ名かﾊﾟｽﾜｰﾄﾞが違います")},
      {{"view", "--kind", "all", "--server", serverUrl(), "--database", "no_such_db"}, QStringLiteral("no_such_db")},
      {{"query", "--server", "ftp://127.0.0.1", "SELECT 1"}, QStringLiteral("http://")},
      {{"query", "--server", "http://default:secret@127.0.0.1:1", "SELECT 1"}, QStringLiteral("--user")},
      {{"query", "--server", "http://127.0.0.1:1/?password=secret", "SELECT 1"}, QStringLiteral("--user")},
      {{"import", "--server", "http://127.0.0.1:1?user=default&password=secret", "x.log"}, QStringLiteral("--user")},
      {{"query", "--server", "http://127.0.0.1:1/#secret", "SELECT 1"}, QStringLiteral("--user")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const CliText r = runCliText(c.args, 30000);
    EXPECT_NE(r.exit, 0);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("secret")));
  }
}

TEST(ServerFaults, HttpsCertificatesAreVerified) {
  if (serverUrl().isEmpty() || clusterDir().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  // The local cluster answers https 320 ports above its http port, with a certificate of
  // its own authority.
  QUrl https(serverUrl());
  https.setScheme(QStringLiteral("https"));
  https.setPort(https.port() + 320);
  const CliText unknownAuthority = runCliText({"query", "--server", https.toString(), "SELECT 1 AS one"});
  EXPECT_EQ(unknownAuthority.exit, 1);
  EXPECT_TRUE(unknownAuthority.err.contains(QStringLiteral("証明書を確認できません"))) << unknownAuthority.err.toStdString();
  const CliText trusted = runCliText({"query", "--server", https.toString(), "--ca-file",
                                      clusterDir() + QStringLiteral("/tls/ca.crt"), "--database", "system", "SELECT 1 AS one"});
  EXPECT_EQ(trusted.exit, 0) << trusted.err.toStdString();
  EXPECT_EQ(trusted.out, QStringLiteral("one\r\n1\r\n"));
}

TEST(ServerFaults, APasswordFileOthersCanReadIsRefused) {
  if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/password");
  writeFile(path, "secret\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  const CliText r = runCliText({"query", "--server", serverUrl(), "--user", "default", "--password-file", path, "SELECT 1"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("chmod 600"))) << r.err.toStdString();
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The cluster's default user has no password: "secret" is a wrong one, and never shown.
  const CliText wrong = runCliText({"query", "--server", serverUrl(), "--user", "default", "--password-file", path, "SELECT 1"});
  EXPECT_EQ(wrong.exit, 1);
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("ﾊﾟｽﾜｰﾄﾞが違います"))) << wrong.err.toStdString();
  EXPECT_FALSE(wrong.err.contains(QStringLiteral("secret")));
}

}  // namespace
