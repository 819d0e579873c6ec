#pragma once
// What the tests against the local cluster of the test run share: where it is, a
// database of each test's own, and each shard's own table read straight over HTTP (an
// oracle that does not go through the program's translator).

#include "tests/analyzer/cli/cli_text_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <unistd.h>

inline QString serverUrl() { return qEnvironmentVariable("TAVRIN_TEST_SERVER"); }
inline QString clusterDir() { return qEnvironmentVariable("TAVRIN_CLUSTER_DIR"); }

// Each test its own database, so tests share the cluster without seeing each other.
inline QString freshDatabase() {
  static std::atomic<int> n{0};
  return QStringLiteral("t%1_%2").arg(::getpid()).arg(n++);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The HTTP URL of shard i (from 0) of the test cluster: its own loopback address.
inline QString shardUrl(int i) {
  QUrl url(serverUrl());
  url.setHost(QStringLiteral("127.0.0.%1").arg(i + 1));
  return url.toString();
}

// A statement sent to one server as it is; its answer, trimmed ("" on failure).
inline QString askServer(const QString& url, const QString& sql) {
  QProcess curl;
  curl.start(QStringLiteral("curl"), {"-sS", "--fail", "--max-time", "60", url + QStringLiteral("/"), "--data-binary", sql});
  curl.waitForFinished(70000);
  if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) return {};
  return QString::fromUtf8(curl.readAllStandardOutput()).trimmed();
}

// The rows stored in a shard's own log table, whether any import shows them or not.
inline qint64 rowsOnShard(int shard, const QString& database) {
  const QString n = askServer(shardUrl(shard), QStringLiteral("SELECT count() FROM %1.WWW_shard").arg(database));
  EXPECT_FALSE(n.isEmpty()) << "shard " << shard << " did not answer";
  return n.toLongLong();
}

// A test with a database of its own on the cluster, laid out over its shards.
class OnClusterDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
    database = freshDatabase();
    const CliText init = cli({"server-init", "--cluster", "tavrin"});
    ASSERT_EQ(init.exit, 0) << init.err.toStdString();
  }
  QStringList on() const { return {"--server", serverUrl(), "--database", database}; }
  // A command against the test's database on the cluster.
  CliText cli(const QStringList& args) const { return runCliText(args + on(), 300000); }

  QTemporaryDir dir;
  QString database;
};
