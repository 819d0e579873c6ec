// Values and take-backs at their edges on the real cluster: strings whose length needs
// one, two or three bytes to say, a seek on a group holding a quote, and a take-back on a
// single server that touches its own import only.

#include "analyzer/store/log_store.h"
#include "platform/db/engine.h"
#include "tests/analyzer/cli/cli_text_run.h"
#include "tests/cluster/cluster_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Only the address and database are set; every other login field keeps its default.
db::ServerLogin loginTo(const QString& url, const QString& database) {
  db::ServerLogin login;
  login.url = url;
  login.database = database;
  return login;
}

QByteArray iisLine(int i, const QByteArray& url) {
  return "10.0.0." + QByteArray::number(i % 250) + ", -, 12/1/26, " + QByteArray::number(i / 3600 % 24) + ":" +
         QByteArray::number(i / 60 % 60) + ":" + QByteArray::number(i % 60) +
         ", W3SVC1, WEB1, 10.0.0.1, 1, 2, 3, 200, 0, GET, " + url + ", -,\r\n";
}

TEST(ServerValues, StringsOfEveryLengthClassComeBackWhole) {
  if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  const QString database = freshDatabase();
  ASSERT_EQ(runCliText({"server-init", "--cluster", "tavrin", "--server", serverUrl(), "--database", database}).exit, 0);
  auto server = db::ServerDatabase::connect(loginTo(serverUrl(), database));
  db::ServerDatabase::ImportedFile file;
  file.name = QStringLiteral("lengths");
  file.headHash = QStringLiteral("0");
  server->claimImport(file, false);
  auto rows = server->importAppender(store::kTable, file.importId);
  // Each length sits on either side of a boundary where the length prefix needs one more byte, and
  // 70000 needs three.
  const QList<int> lengths{0, 1, 127, 128, 16383, 16384, 70000};
  for (int n = 0; n < lengths.size(); ++n) {
    for (int c = 0; c < store::ColumnCount; ++c) {
      // Each row's seconds are its index n, with only seven rows so one digit is enough. Ordering
      // by time therefore returns rows in the order they were bound.
      if (c == store::ColTime) rows->bindText(c, QStringLiteral("2026-12-01 10:00:0%1").arg(n));
      else if (c == store::ColTimeTaken || c == store::ColBytesIn || c == store::ColBytesOut) rows->bindInt64(c, n);
      else if (c == store::ColParams) rows->bindText(c, QString(lengths[n], QChar(u'a' + n)));
      else rows->bindText(c, QStringLiteral("x"));
    }
    // The slot after the last store column gets n + 1, so the rows are numbered from 1.
    rows->bindInt64(store::ColumnCount, n + 1);
    rows->append();
  }
  rows->finish();
  file.rows = lengths.size();
  file.importedAt = QDateTime::currentDateTimeUtc();
  // The test requires completeImport to return false once the rows and import time are filled in.
  ASSERT_FALSE(server->completeImport(file));
  auto set = server->openRecordSet(QStringLiteral("SELECT ﾊﾟﾗﾒｰﾀ FROM WWW ORDER BY 接続日時"), db::RecordSetKind::Snapshot);
  int n = 0;
  for (set->moveFirst(); !set->eof(); set->moveNext(), ++n) {
    // Stops before lengths[n] would be read past its end if the server returned extra rows.
    ASSERT_LT(n, lengths.size());
    EXPECT_EQ(set->value(0).toString(), QString(lengths[n], QChar(u'a' + n))) << "length " << lengths[n];
  }
  EXPECT_EQ(n, lengths.size());
}

TEST(ServerValues, AListSortedByURLSeeksIntoAGroupHoldingAQuote) {
  if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  QTemporaryDir dir;
  const QString database = freshDatabase();
  ASSERT_EQ(runCliText({"server-init", "--cluster", "tavrin", "--server", serverUrl(), "--database", database}).exit, 0);
  // 1,000 rows, 600 of them of one URL with a quote, so that pages of the list start in
  // that group and after it.
  QByteArray log;
  // i % 5 < 3 holds for 600 of the 1000 lines. The other 400 spread over /p0.htm to /p6.htm.
  for (int i = 0; i < 1000; ++i) log += iisLine(i, i % 5 < 3 ? QByteArray("/it's.html") : "/p" + QByteArray::number(i % 7) + ".htm");
  writeFile(dir.path() + QStringLiteral("/ex261201.log"), log);
  const QString mdb = dir.path() + QStringLiteral("/file.mdb");
  // The same log goes into a local file and onto the server, so the two lists can be compared row
  // for row.
  ASSERT_EQ(runCliText({"import", "-o", mdb, dir.path() + QStringLiteral("/ex261201.log")}).exit, 0);
  ASSERT_EQ(runCliText({"import", dir.path() + QStringLiteral("/ex261201.log"), "--server", serverUrl(), "--database", database}).exit, 0);
  const QString query = QStringLiteral("SELECT 対象URL, 接続日時 FROM WWW ORDER BY 対象URL DESC");
  // Walks either kind of database the same way, so any difference comes from the store and not the
  // walk.
  const auto listed = [&](db::Database& d) {
    auto set = d.openRecordSet(query, db::RecordSetKind::Dynaset);
    QStringList out;
    // From the end backwards and then at scattered places, as a user scrolls.
    set->moveLast();
    const std::int64_t total = set->recordCount();
    // The last row is found from recordCount after moveLast, then four fixed positions inside the
    // 1000 rows.
    for (std::int64_t at : {total - 1, std::int64_t(700), std::int64_t(300), std::int64_t(256), std::int64_t(599)}) {
      set->moveTo(at);
      // The time as text: a date-time on the file, the server's text on the server.
      out << set->value(0).toString() + u' ' + set->value(1).toString().replace(u'T', u' ').left(19);
    }
    for (set->moveFirst(); !set->eof(); set->moveNext()) out << set->value(0).toString();
    return out;
  };
  auto server = db::ServerDatabase::connect(loginTo(serverUrl(), database));
  auto file = db::Database::open(mdb);
  const QStringList fromServer = listed(*server), fromFile = listed(*file);
  // 1005 is the five seeks plus one entry for each of the 1000 rows in the full pass.
  EXPECT_EQ(fromServer.size(), 1005);
  EXPECT_EQ(fromServer, fromFile);
}

TEST(ServerValues, ATakeBackOnOneServerDeletesItsOwnImportOnly) {
  if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
  QTemporaryDir dir;
  const QString database = freshDatabase();
  // One server, no cluster: the first shard on its own.
  const QStringList on{"--server", shardUrl(0), "--database", database};
  ASSERT_EQ(runCliText(QStringList{"server-init"} + on).exit, 0);
  QByteArray kept, cut;
  // 3000 lines that must survive, against 400000 in the import meant to fail.
  for (int i = 0; i < 3000; ++i) kept += iisLine(i, "/kept.htm");
  for (int i = 0; i < 400000; ++i) cut += iisLine(i, "/cut.htm");
  writeFile(dir.path() + QStringLiteral("/kept.log"), kept);
  writeFile(dir.path() + QStringLiteral("/cut.log"), cut);
  // gzip replaces cut.log with cut.log.gz.
  ASSERT_EQ(QProcess::execute(QStringLiteral("gzip"), {"-1", dir.path() + QStringLiteral("/cut.log")}), 0);
  QFile gz(dir.path() + QStringLiteral("/cut.log.gz"));
  ASSERT_TRUE(gz.open(QIODevice::ReadWrite));
  // Cutting off the last tenth leaves a stream that ends early. The import then fails partway,
  // after some rows may already be on the server.
  ASSERT_TRUE(gz.resize(gz.size() * 9 / 10));
  gz.close();
  ASSERT_EQ(runCliText(QStringList{"import", dir.path() + QStringLiteral("/kept.log")} + on).exit, 0);
  const CliText broken = runCliText(QStringList{"import", gz.fileName()} + on);
  // The failed import must exit with 1, and the error text is shown if it does not.
  EXPECT_EQ(broken.exit, 1) << broken.err.toStdString();
  // Only the kept import's 3000 rows may remain after the take-back.
  EXPECT_EQ(askServer(shardUrl(0), QStringLiteral("SELECT count() FROM %1.WWW").arg(database)), QStringLiteral("3000"));
  // A single import_id left shows that the take-back touched none of the kept rows.
  EXPECT_EQ(askServer(shardUrl(0), QStringLiteral("SELECT uniqExact(import_id) FROM %1.WWW").arg(database)), QStringLiteral("1"));
}

}  // namespace
