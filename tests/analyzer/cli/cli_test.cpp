#include "analyzer/reports/weekday_hour.h"
#include "common/text_utils.h"
#include "common/cp932.h"
#include "platform/db/engine.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/refusal_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray logLine(const char* client, const char* date, const char* url, const char* params = "-") {
  return QByteArray(client) + ", -, " + date + ", 7:55:20, W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, 200, 0, GET, " + url +
         ", " + params + ",\r\n";
}

struct CliRun {
  int exit = -1;
  QByteArray out, err;
};

// `limit` > 0 runs the program with that file-size limit: a full disk.
CliRun cli(const QStringList& args, const QString& outputFile = QString(), qint64 limit = 0) {
  QProcess p;
  if (!outputFile.isEmpty()) p.setStandardOutputFile(outputFile);
  if (limit > 0) p.setChildProcessModifier(fullDisk::limitTo(limit));
  p.start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"), args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          p.readAllStandardError()};
}

// Runs tavrin-cli with arguments given as raw bytes (names that are not UTF-8).
CliRun rawCli(const std::vector<QByteArray>& args) {
  int err[2];
  if (pipe(err) != 0) return {};
  const QByteArray program = TAVRIN_BINARY_DIR "/tavrin-cli";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    execv(program.constData(), argv.data());
    _exit(127);
  }
  ::close(err[1]);
  CliRun r;
  char block[4096];
  for (ssize_t n; (n = ::read(err[0], block, sizeof block)) > 0;) r.err.append(block, n);
  ::close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TavrinCli, ImportSkipsWhatItCannotReadAndSaysWhere) {
  TestEnv env;
  const QString good = env.writeFile("ex0320.log", logLine("1.1.1.1", "3/20/01", "/a.htm") +
                                                       logLine("1.1.1.2", "3/20/01", "/b.gif", "a=1,b=2,") +
                                                       logLine("1.1.1.3", "3/45/01", "/c.htm") +
                                                       logLine("1.1.1.4", "3/21/01", "/d.htm"));
  const QString notLog = env.writeFile("readme.log", "hello\nworld\n");
  const QString out = env.path("out.mdb");
  const CliRun r = cli({"import", "-o", out, "--filter-mode", "1", good, notLog});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "imported 1 files, 2 rows, 2001/03/20 7:55:20 to 2001/03/21 7:55:20 -> " + out.toUtf8() + "\n");
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(good + " 3行目: 日付・時刻を変換できません")) << err.toStdString();
  EXPECT_TRUE(err.contains(notLog + " 上記ﾌｧｲﾙはIISのﾛｸﾞﾌｧｲﾙではありません。")) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out + ".part"));

  const CliRun q = cli({"query", out, "SELECT 対象URL, ﾊﾟﾗﾒｰﾀ, 接続日時 FROM WWW ORDER BY 接続日時"});
  EXPECT_EQ(q.exit, 0) << q.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(q.out),
            QStringLiteral("対象URL,ﾊﾟﾗﾒｰﾀ,接続日時\r\n/a.htm,-,2001/03/20 7:55:20\r\n/d.htm,-,2001/03/21 7:55:20\r\n"));
}

TEST(TavrinCli, ImportReadsW3cIntoTheNamedZoneAndRefusesAnUnknownOne) {
  TestEnv env;
  const QString w3c = env.writeFile("ex.log", "#Software: x\n#Fields: date time c-ip cs-uri-stem sc-status\n"
                                              "2001-03-20 20:30:00 1.1.1.1 /a.htm 200\n");
  const QString out = env.path("out.mdb");
  const CliRun r = cli({"import", "-o", out, "--time-zone", "Asia/Tokyo", w3c});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "imported 1 files, 1 rows, 2001/03/21 5:30:00 to 2001/03/21 5:30:00 -> " + out.toUtf8() + "\n");
  const CliRun bad = cli({"import", "-o", env.path("bad.mdb"), "--time-zone", "Mars/Olympus", w3c});
  EXPECT_EQ(bad.exit, 2);
  EXPECT_TRUE(bad.err.contains("unknown time zone Mars/Olympus")) << bad.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(env.path("bad.mdb")));
}

TEST(TavrinCli, MergeAndQueryRoundTrip) {
  TestEnv env;
  const QString a = env.path("a.mdb"), b = env.path("b.mdb"), m = env.path("m.mdb");
  ASSERT_EQ(cli({"import", "-o", a, env.writeFile("a.log", logLine("1.1.1.1", "3/20/01", "/a", "x=1,y=\"2\",") +
                                                              logLine("1.1.1.2", "3/20/01", "/b"))})
                .exit,
            0);
  ASSERT_EQ(cli({"import", "-o", b, env.writeFile("b.log", logLine("2.2.2.2", "3/22/01", "/c") +
                                                              logLine("2.2.2.3", "3/22/01", "/d"))})
                .exit,
            0);
  const CliRun r = cli({"merge", "-o", m, a, b});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("merged 2 files, 4 rows, 2001/03/20 7:55:20 to 2001/03/22 7:55:20"));

  const QString all = QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時, ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ");
  const CliRun qa = cli({"query", a, all}), qb = cli({"query", b, all}), qm = cli({"query", m, all});
  EXPECT_EQ(qm.out, qa.out + qb.out.mid(qb.out.indexOf("\r\n") + 2));
  EXPECT_TRUE(qa.out.contains(",\"x=1,y=\"\"2\"\"\"\r\n")) << qa.out.toStdString();

  const CliRun tally = cli({"query", "--cp932", m, "SELECT ｻｰﾋﾞｽ状態, COUNT(*) AS n FROM WWW GROUP BY ｻｰﾋﾞｽ状態"});
  EXPECT_EQ(tally.exit, 0);
  EXPECT_EQ(cp932::decode(tally.out.toStdString()), QStringLiteral("ｻｰﾋﾞｽ状態,n\r\n200(正常),4\r\n"));
}

TEST(TavrinCli, ViewWritesTheListWindowsColumnsInEitherEncoding) {
  TestEnv env;
  const QString db = env.path("v.mdb");
  const QByteArray wide = cp932::encode(QStringLiteral("/製品/b.htm"));
  ASSERT_EQ(cli({"import", "-o", db, env.writeFile("v.log", logLine("1.1.1.1", "3/20/01", "/a.htm") +
                                                               logLine("1.1.1.2", "3/21/01", wide.constData()))})
                .exit,
            0);
  const QString expected = QStringLiteral(
      "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL\r\n"
      "1.1.1.2,2001/03/21 7:55:20,200(正常),/製品/b.htm\r\n"
      "1.1.1.1,2001/03/20 7:55:20,200(正常),/a.htm\r\n");
  const CliRun utf8 = cli({"view", db, "--kind", "all"});
  EXPECT_EQ(utf8.exit, 0) << utf8.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(utf8.out), expected);
  const CliRun sjis = cli({"view", "--cp932", db, "--kind", "all"});
  EXPECT_EQ(sjis.exit, 0) << sjis.err.toStdString();
  EXPECT_EQ(sjis.out, cp932::encode(expected));

  // An output that cannot take the rows is a failure, for view and query alike.
  for (const QStringList& args : {QStringList{"view", db, "--kind", "all"}, QStringList{"query", db, "SELECT * FROM WWW"}}) {
    const CliRun full = cli(args, QStringLiteral("/dev/full"));
    EXPECT_EQ(full.exit, 1) << args.first().toStdString();
    EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.toStdString();
  }
}

TEST(TavrinCli, TallyCountsWhatTheLogHolds) {
  TestEnv env;
  // 300 requests from 7 addresses to 5 URLs over three days, counted here on the side.
  const char* const clients[] = {"10.0.0.2", "9.1.1.1", "192.168.0.10", "172.16.0.1", "8.8.8.8", "10.0.0.10", "1.2.3.4"};
  const char* const urls[] = {"/a.htm", "/b.asp", "/c.htm", "/img/e.gif", "/f.htm"};
  const char* const days[] = {"3/20/01", "3/21/01", "3/22/01"};
  QByteArray log;
  std::map<QString, int> perUrl;
  std::map<QString, std::map<QString, int>> perClient;
  for (int i = 0; i < 300; ++i) {
    const char* client = clients[(i * 7 + i / 3) % 7];
    const char* url = urls[(i * 3 + i / 7) % 5];
    log += logLine(client, days[i % 3], url);
    ++perUrl[QString::fromUtf8(url)];
    ++perClient[QString::fromUtf8(client)][QString::fromUtf8(url)];
  }
  const QString db = env.path("t.mdb");
  ASSERT_EQ(cli({"import", "-o", db, env.writeFile("t.log", log)}).exit, 0);

  // Per URL: most requested first, equal counts in URL order.
  std::vector<std::pair<int, QString>> ranked;
  for (const auto& [url, n] : perUrl) ranked.emplace_back(-n, url);
  std::sort(ranked.begin(), ranked.end());
  QString expected = QStringLiteral("対象URL,ｱｸｾｽ数\r\n");
  for (const auto& [n, url] : ranked)
    expected += (url.contains(u',') ? u'"' + url + u'"' : url) + u',' + QString::number(-n) + QStringLiteral("\r\n");
  const CliRun byUrl = cli({"tally", db, "--report", "url"});
  EXPECT_EQ(byUrl.exit, 0) << byUrl.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(byUrl.out), expected);

  // Address by URL: addresses in text order, the URLs found as columns, empty cells empty.
  QStringList lines = QString::fromUtf8(cli({"tally", db, "--report", "client-url"}).out).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), int(perClient.size()) + 2);  // heading, rows, and the empty tail
  QStringList heading{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ", "ｱｸｾｽ集計"};
  for (const auto& [url, n] : perUrl) heading << (url.contains(u',') ? u'"' + url + u'"' : url);
  EXPECT_EQ(lines[0], heading.join(u','));
  int row = 1;
  for (const auto& [client, counts] : perClient) {
    int total = 0;
    QStringList cells;
    for (const auto& [url, n] : perUrl) {
      const auto it = counts.find(url);
      cells << (it == counts.end() ? QString() : QString::number(it->second));
      if (it != counts.end()) total += it->second;
    }
    EXPECT_EQ(lines[row++], client + u',' + QString::number(total) + u',' + cells.join(u','));
  }

  // By weekday: 2001-03-20 is a Tuesday; the buckets are named.
  const CliRun byDay = cli({"tally", db, "--report", "url-time", "--bucket", "weekday", "--target", "specified", "--url", "/a.htm"});
  EXPECT_EQ(byDay.exit, 0) << byDay.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(byDay.out).startsWith(QStringLiteral("対象URL,ｱｸｾｽ集計,火,水,木\r\n/a.htm,") +
                                                      QString::number(perUrl["/a.htm"]) + u','))
      << byDay.out.toStdString();
  // Three days of data: the window would open with the date buckets.
  EXPECT_TRUE(cli({"tally", db, "--report", "url-time"}).out.startsWith(
      QStringLiteral("対象URL,ｱｸｾｽ集計,2001/03/20,2001/03/21,2001/03/22\r\n").toUtf8()));
  // Weekday and hour: every request at 7:55, a hundred on each of Tuesday to Thursday.
  const CliRun chart = cli({"tally", db, "--report", "weekday-hour"});
  EXPECT_EQ(chart.exit, 0) << chart.err.toStdString();
  lines = QString::fromUtf8(chart.out).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 35);
  EXPECT_EQ(lines.mid(0, 4), (QStringList{"曜日,ｱｸｾｽ数", "日,0", "月,0", "火,100"}));
  EXPECT_EQ(lines.mid(8, 2), (QStringList{",", "時間帯,ｱｸｾｽ数"}));
  EXPECT_EQ(lines[17], QStringLiteral("7～8,300"));
  // Averages: each weekday over its one day, the hours over the view's three days.
  lines = QString::fromUtf8(cli({"tally", db, "--report", "weekday-hour", "--average", "--target", "specified",
                                 "--url", "/a.htm"}).out).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 35);
  EXPECT_EQ(lines[17], QStringLiteral("7～8,") + ChartValueText(RoundValue(perUrl["/a.htm"] / 3.0, 3, -1)));
  EXPECT_EQ(cli({"tally", db, "--report", "url", "--bucket", "hour"}).exit, 2);
  EXPECT_EQ(cli({"tally", db, "--report", "url", "--average"}).exit, 2);
  EXPECT_EQ(cli({"tally", db}).exit, 2);
}

TEST(TavrinCli, FailuresAndUsageErrors) {
  TestEnv env;
  const QString text = env.writeFile("x.mdb", "not a database");
  const QString log = env.writeFile("n.log", "hello\nworld\n");
  const QString notOurs = env.path("other.mdb"), otherColumns = env.path("columns.mdb");
  db::Database::create(notOurs)->execute(QStringLiteral("CREATE TABLE customers(id INTEGER)"));
  db::Database::create(otherColumns)->execute(QStringLiteral("CREATE TABLE WWW(a, b, c)"));
  struct Case {
    QStringList args;
    int exit;
    const char* err;  // a piece of standard error
  } cases[] = {
      {{"import", "-o", env.path("o.mdb"), log}, 1, "no log file could be read"},
      {{"import", "-o", env.path("o.mdb"), env.path("missing.log")}, 1, "missing.log"},
      {{"import", log}, 2, "-o"},
      {{"import", "-o", env.path("o.mdb"), "--filter-mode", "9", log}, 2, "--filter-mode"},
      {{"import", "-o", env.path("no/dir/o.mdb"), log}, 1, "folder"},
      {{"merge", "-o", env.path("m.mdb"), text}, 1, "x.mdb"},
      {{"merge", "-o", env.path("m.mdb"), notOurs}, 1, "上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。"},
      {{"merge", "-o", env.path("m.mdb"), otherColumns}, 1, "ﾃｰﾌﾞﾙ WWW に列"},
      {{"query", text, "SELECT * FROM WWW"}, 1, "x.mdb"},
      {{"query", env.path("missing.mdb"), "SELECT 1"}, 1, "missing.mdb"},
      {{"query", text}, 2, "usage"},
      {{"frobnicate"}, 2, "unknown command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.exit, c.exit) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(env.path("o.mdb")));
  EXPECT_FALSE(QFileInfo::exists(env.path("m.mdb")));

  const CliRun help = cli({"--help"});
  EXPECT_EQ(help.exit, 0);
  for (const char* cmd : {"import", "merge", "query"}) EXPECT_TRUE(help.out.contains(cmd));
}

TEST(TavrinCli, AQueryTheEngineCannotRunFailsCleanly) {
  TestEnv env;
  const QString db = env.path("a.mdb");
  ASSERT_EQ(cli({"import", "-o", db, env.writeFile("a.log", logLine("1.1.1.1", "3/20/01", "/a") + logLine("1.1.1.2", "3/20/01", "/b"))}).exit, 0);
  for (const char* q : {"SELECT nothing FROM WWW", "DELETE FROM WWW", "SELEKT *"}) {
    const CliRun r = cli({"query", db, q});
    EXPECT_EQ(r.exit, 1) << q;
    EXPECT_TRUE(r.err.contains("a.mdb")) << r.err.toStdString();
  }
  EXPECT_TRUE(cli({"query", db, "SELECT COUNT(*) AS n FROM WWW"}).out.endsWith("n\r\n2\r\n"));
}

// A full disk while writing the output: exit status 1 and the reason on standard error,
// no summary line, an older output of the same name kept byte for byte, nothing left
// beside it. The limits fall before the first page, in the rows and in the indexes.
TEST(TavrinCli, ImportMergeAndQueryOnAFullDiskFailAndKeepTheOlderOutput) {
  TestEnv env;
  QByteArray log;
  for (int i = 0; i < 4000; ++i)
    log += logLine(QByteArray("10.0.").append(QByteArray::number(i / 200)).append('.').append(QByteArray::number(i % 200)),
                   "3/20/01", QByteArray("/page").append(QByteArray::number(i)).append(".htm"));
  const QString logFile = env.writeFile("ex010320.log", log);
  const QString a = env.path("a.mdb"), b = env.path("b.mdb");
  ASSERT_EQ(cli({"import", "-o", a, logFile}).exit, 0);
  ASSERT_EQ(cli({"import", "-o", b, logFile}).exit, 0);
  const qint64 full = QFileInfo(a).size();
  const QString out = env.writeFile("out.mdb", "an older database");
  const QByteArray before = fullDisk::checksum(out);

  for (const qint64 limit : {qint64(2048), full / 2, full - 4096}) {
    for (const QStringList& args : {QStringList{"import", "-o", out, logFile}, QStringList{"merge", "-o", out, a, b}}) {
      SCOPED_TRACE((args.first() + QStringLiteral(" at %1 bytes").arg(limit)).toStdString());
      const CliRun r = cli(args, QString(), limit);
      EXPECT_EQ(r.exit, 1);
      EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
      EXPECT_TRUE(r.err.contains("out.mdb")) << r.err.toStdString();
      EXPECT_EQ(fullDisk::checksum(out), before);
      EXPECT_EQ(QDir(env.dir()).entryList({"out*"}, QDir::Files | QDir::Hidden), QStringList{"out.mdb"});
    }
  }
  // The query's CSV into a file on a full disk.
  const CliRun q = cli({"query", a, "SELECT * FROM WWW"}, env.path("q.csv"), 4096);
  EXPECT_EQ(q.exit, 1);
  EXPECT_TRUE(q.err.contains("the result was not written completely")) << q.err.toStdString();
}

// Refusals: each ends in a message on standard error, and the rest of the work is done.
TEST(TavrinCli, BinaryAndEmptyFilesAreSkippedAndReported) {
  TestEnv env;
  const QString binary = env.writeFile("bin.log", QByteArray("\x7f" "ELF\x02\x01\x00\n\x00\x00\x01\n\xff", 13));
  const QString empty = env.writeFile("empty.log", "");
  // The readable one in a folder whose name holds quotes, blanks and a line break.
  const QString good = env.writeFile("it's \"a\" \nfolder/a.log",
                                     logLine("1.1.1.1", "3/20/01", "/a") + logLine("1.1.1.2", "3/20/01", "/b"));
  const CliRun r = cli({"import", "-o", env.path("it's \"a\" \nfolder/out.mdb"), binary, empty, good});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(" 2 rows")) << r.out.toStdString();
  const QString err = QString::fromUtf8(r.err);
  EXPECT_TRUE(err.contains(binary + QStringLiteral(" 上記ﾌｧｲﾙはIISのﾛｸﾞﾌｧｲﾙではありません。"))) << err.toStdString();
  EXPECT_TRUE(err.contains(empty + QStringLiteral(": 空のファイルです"))) << err.toStdString();
  // Nothing but a binary file: nothing is written, and the run says so.
  const CliRun none = cli({"import", "-o", env.path("none.mdb"), binary});
  EXPECT_EQ(none.exit, 1);
  EXPECT_TRUE(none.err.contains("no log file could be read")) << none.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(env.path("none.mdb")));
}

TEST(TavrinCli, ALineOf100MBIsSkippedAndReported) {
  TestEnv env;
  const QString log = env.path("ex010320.log");
  {
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(logLine("1.1.1.1", "3/20/01", "/a") + logLine("1.1.1.2", "3/20/01", "/b"));
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) f.write(block);
    f.write("\r\n" + logLine("1.1.1.3", "3/20/01", "/c"));
  }
  const CliRun r = cli({"import", "-o", env.path("out.mdb"), log});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("imported 1 files, 3 rows")) << r.out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(log + QStringLiteral(" 3行目: 行が長すぎます"))) << r.err.toStdString();
}

TEST(TavrinCli, ALockedDatabaseIsReportedAsInUse) {
  TestEnv env;
  const QString a = env.path("a.mdb"), b = env.path("b.mdb");
  const QString log = env.writeFile("a.log", logLine("1.1.1.1", "3/20/01", "/a") + logLine("1.1.1.2", "3/20/01", "/b"));
  ASSERT_EQ(cli({"import", "-o", a, log}).exit, 0);
  ASSERT_EQ(cli({"import", "-o", b, log}).exit, 0);
  refusal::LockedByAnotherProcess lock(b);
  ASSERT_TRUE(lock.holding());
  const CliRun q = cli({"query", b, "SELECT Count(*) FROM WWW"});
  EXPECT_EQ(q.exit, 1);
  EXPECT_TRUE(QString::fromUtf8(q.err).contains(QStringLiteral("ほかの処理が使用中です。"))) << q.err.toStdString();
  const CliRun m = cli({"merge", "-o", env.path("m.mdb"), a, b});
  EXPECT_EQ(m.exit, 0) << m.err.toStdString();
  EXPECT_TRUE(m.out.startsWith("merged 1 files, 2 rows")) << m.out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(m.err).contains(QStringLiteral("ほかの処理が使用中です。"))) << m.err.toStdString();
}

TEST(TavrinCli, ANameThatIsNotUtf8IsReportedAsUnreadable) {
  TestEnv env;
  const QByteArray name = QFile::encodeName(env.dir()) + "ex\xff\xfe.log";
  {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray bytes = logLine("1.1.1.1", "3/20/01", "/a") + logLine("1.1.1.2", "3/20/01", "/b");
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }
  const CliRun r = rawCli({"import", "-o", QFile::encodeName(env.path("out.mdb")), name});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(r.err.contains("no log file could be read")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(env.path("out.mdb")));
  ::unlink(name.constData());  // a name the temporary folder's clean-up cannot reach
}

TEST(TavrinCli, AnOutputFolderWithoutRightsIsReported) {
  TestEnv env;
  refusal::FolderWithoutRights folder(env.dir());
  if (folder.path().isEmpty()) GTEST_SKIP() << "no folder refuses new files here, not even /sys/";
  const QString out = folder.path() + QStringLiteral("out.mdb");
  const CliRun r = cli({"import", "-o", out, env.writeFile("a.log", logLine("1.1.1.1", "3/20/01", "/a") +
                                                                        logLine("1.1.1.2", "3/20/01", "/b"))});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(r.err.contains("import failed")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out));
}

}  // namespace
