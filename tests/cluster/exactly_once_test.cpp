// Each file's rows arrive once on the real cluster, whatever happens to the runs that
// import it: runs of one file at once, a run killed part-way, a run that fails, a record
// lost on its way back. Checked through the program and on each shard's own table.

#include "analyzer/store/server_import.h"
#include "platform/db/clickhouse/answer.h"
#include "platform/db/clickhouse/layout.h"
#include "platform/db/engine.h"
#include "tests/analyzer/cli/cli_text_run.h"
#include "tests/cluster/cluster_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// `lines` IIS lines of one day, statuses in turn, each line its own URL of `urlBytes`
// bytes or more.
QByteArray iisLines(int lines, int day = 1, const QByteArray& server = "WEB1") {
  QByteArray log;
  const char* statuses[] = {"200", "304", "404", "500"};
  for (int i = 0; i < lines; ++i) {
    const int second = i % 86400;
    log += "10.0." + QByteArray::number(i % 7) + "." + QByteArray::number(i % 250) + ", -, 12/" +
           QByteArray::number(day) + "/26, " + QByteArray::number(second / 3600) + ":" +
           QByteArray::number(second / 60 % 60) + ":" + QByteArray::number(second % 60) + ", W3SVC1, " + server +
           ", 10.0.0.1, 1, 2, " + QByteArray::number(i) + ", " + statuses[i % 4] + ", 0, GET, /p" +
           QByteArray::number(i % 1000) + ".htm, -,\r\n";
  }
  return log;
}

class ExactlyOnce : public OnClusterDatabase {
 protected:
  std::unique_ptr<QProcess> start(const QStringList& args) const {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(TAVRIN_BINARY_DIR "/tavrin-cli"), args + on());
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Rows per status as the program shows them, "200:n 304:n ...".
  QString statuses() const {
    const CliText c = cli({"query", "SELECT ｻｰﾋﾞｽ状態, COUNT(*) FROM WWW GROUP BY ｻｰﾋﾞｽ状態 ORDER BY ｻｰﾋﾞｽ状態"});
    EXPECT_EQ(c.exit, 0) << c.err.toStdString();
    return c.out;
  }
  qint64 shown() const {
    const CliText c = cli({"query", "SELECT COUNT(*) FROM WWW"});
    EXPECT_EQ(c.exit, 0) << c.err.toStdString();
    return c.out.split(QStringLiteral("\r\n")).value(1).toLongLong();
  }
  qint64 stored() const { return rowsOnShard(0, database) + rowsOnShard(1, database); }
  CliText clean() const { return cli({"server-clean", "--min-age", "0"}); }
};

TEST_F(ExactlyOnce, RunsOfOneFileAtOnceStoreItOnce) {
  const QString log = dir.path() + QStringLiteral("/race.log");
  writeFile(log, iisLines(30000));
  const CliText alone = runCliText({"import", "-o", dir.path() + QStringLiteral("/race.mdb"), log});
  ASSERT_EQ(alone.exit, 0) << alone.err.toStdString();
  const QString expected =
      runCliText({"query", dir.path() + QStringLiteral("/race.mdb"), "SELECT ｻｰﾋﾞｽ状態, COUNT(*) FROM WWW GROUP BY ｻｰﾋﾞｽ状態 ORDER BY ｻｰﾋﾞｽ状態"}).out;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      database = freshDatabase();
      ASSERT_EQ(cli({"server-init", "--cluster", "tavrin"}).exit, 0);
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int k = 0; k < 3; ++k) runs.push_back(start({"import", log}));
    int stored = 0;
    for (auto& r : runs) {
      ASSERT_TRUE(r->waitForFinished(300000));
      const QString out = QString::fromUtf8(r->readAllStandardOutput());
      const QString err = QString::fromUtf8(r->readAllStandardError());
      EXPECT_EQ(r->exitCode(), 0) << err.toStdString();
      if (out.contains(QStringLiteral("imported 1 files"))) ++stored;
      else EXPECT_TRUE(err.contains(QStringLiteral("imported before"))) << err.toStdString();
    }
    EXPECT_GE(stored, 1);
    EXPECT_EQ(statuses(), expected);
    // What the runs that gave way sent is deleted by a collection; one copy stays.
    EXPECT_EQ(clean().exit, 0);
    EXPECT_EQ(this->stored(), 30000);
    EXPECT_EQ(statuses(), expected);
  }
}

TEST_F(ExactlyOnce, AKilledImportIsCollectedAndTheFileImportsOnce) {
  const QString log = dir.path() + QStringLiteral("/big.log");
  writeFile(log, iisLines(600000));
  auto run = start({"import", log});
  // Killed once some blocks are on the shards.
  for (int waited = 0; waited < 600 && stored() == 0; ++waited) QThread::msleep(50);
  ASSERT_GT(stored(), 0);
  ::kill(pid_t(run->processId()), SIGKILL);
  run->waitForFinished();
  // A block on its way when the run died may still be stored.
  qint64 left = stored();
  for (qint64 before = -1; before != left; QThread::msleep(500)) {
    before = left;
    left = stored();
  }
  EXPECT_GT(left, 0);
  EXPECT_EQ(shown(), 0);
  // A collection takes it only once its claim is old enough.
  CliText c = cli({"server-clean"});
  EXPECT_TRUE(c.out.contains(QStringLiteral("nothing to collect"))) << c.out.toStdString();
  EXPECT_EQ(stored(), left);
  c = clean();
  EXPECT_EQ(c.exit, 0) << c.err.toStdString();
  EXPECT_TRUE(c.out.contains(QStringLiteral("collected: 1 imports that no longer show, %1 rows deleted").arg(left)))
      << c.out.toStdString();
  EXPECT_EQ(stored(), 0);
  const CliText again = cli({"import", log});
  ASSERT_EQ(again.exit, 0) << again.err.toStdString();
  EXPECT_EQ(shown(), 600000);
  EXPECT_EQ(stored(), 600000);
}

TEST_F(ExactlyOnce, AFailedImportLeavesNothingOnAnyShard) {
  // A compressed log cut short fails once its readable part is on its way.
  const QString plain = dir.path() + QStringLiteral("/cut.log");
  writeFile(plain, iisLines(400000));
  ASSERT_EQ(QProcess::execute(QStringLiteral("gzip"), {"-1", plain}), 0);
  QFile gz(plain + QStringLiteral(".gz"));
  ASSERT_TRUE(gz.open(QIODevice::ReadWrite));
  ASSERT_TRUE(gz.resize(gz.size() * 9 / 10));
  gz.close();
  const CliText r = cli({"import", gz.fileName()});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("broken off"))) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(QStringLiteral("stay hidden"))) << r.err.toStdString();
  EXPECT_EQ(rowsOnShard(0, database), 0);
  EXPECT_EQ(rowsOnShard(1, database), 0);
}

TEST_F(ExactlyOnce, ARecordWhoseAnswerWasLostIsTakenBackAndTheFileImportsAgain) {
  const QString log = dir.path() + QStringLiteral("/ex261201.log");
  writeFile(log, iisLines(2000));
  db::ServerLogin login;
  login.url = serverUrl();
  login.database = database;
  auto server = db::ServerDatabase::connect(login);
  // The steps of an import whose record reached the server but whose answer did not:
  // the run takes the import back, as it must when it cannot know.
  ASSERT_EQ(cli({"import", log}).exit, 0);
  const QString head = HeadHash(log);
  auto imported = server->findImported(QStringLiteral("ex261201.log"), head);
  ASSERT_TRUE(imported);
  server->dropImport(QStringLiteral("WWW"), imported->importId);
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(server->findImported(QStringLiteral("ex261201.log"), head));
  const CliText again = cli({"import", log});
  ASSERT_EQ(again.exit, 0) << again.err.toStdString();
  EXPECT_EQ(shown(), 2000);
  EXPECT_EQ(clean().exit, 0);
  EXPECT_EQ(stored(), 2000);
}

TEST_F(ExactlyOnce, ARotatedLogOfTheSameNameIsAnotherFile) {
  const QString log = dir.path() + QStringLiteral("/ex261201.log");
  writeFile(log, iisLines(500, 1));
  ASSERT_EQ(cli({"import", log}).exit, 0);
  writeFile(log, iisLines(700, 2));
  const CliText second = cli({"import", log});
  ASSERT_EQ(second.exit, 0) << second.err.toStdString();
  EXPECT_FALSE(second.err.contains(QStringLiteral("imported before")));
  EXPECT_EQ(shown(), 1200);
}

TEST_F(ExactlyOnce, TheClusterIsKnownFromItsEngineTextAndEveryShardCountsAlike) {
  // The server escapes the quotes of the engine text in its tab-separated answers.
  const QString engine = askServer(shardUrl(0), QStringLiteral("SELECT engine_full FROM system.tables WHERE database = '%1' "
                                                               "AND name = 'WWW' FORMAT TabSeparated")
                                                    .arg(database));
  const QByteArray raw = engine.toUtf8();
  EXPECT_EQ(db::clickhouse::clusterOfEngine(db::clickhouse::tsvField(std::string_view(raw.constData(), std::size_t(raw.size())))),
            QStringLiteral("tavrin"))
      << engine.toStdString();
  // Blocks of some MiB go to the shards in turn: enough rows for several.
  writeFile(dir.path() + QStringLiteral("/a.log"), iisLines(200000));
  ASSERT_EQ(cli({"import", dir.path() + QStringLiteral("/a.log")}).exit, 0);
  // Straight to each shard's own table, in about equal parts.
  EXPECT_GT(rowsOnShard(0, database), 50000);
  EXPECT_GT(rowsOnShard(1, database), 50000);
  for (int shard = 0; shard < 2; ++shard) {
    SCOPED_TRACE(shard);
    const CliText c =
        runCliText({"query", "--server", shardUrl(shard), "--database", database, "SELECT COUNT(*) FROM WWW"});
    EXPECT_EQ(c.out.split(QStringLiteral("\r\n")).value(1), QStringLiteral("200000")) << c.err.toStdString();
  }
}

}  // namespace
