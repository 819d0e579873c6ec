// A query broken off here stops on the server too: the server answers only at the end of
// a query, so it would not notice the client leaving and would run on to the end.

#include "platform/db/clickhouse/http_link.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

namespace ch = db::clickhouse;

TEST(ServerLink, ABrokenOffQueryIsStoppedOnTheServer) {
  const QString url = qEnvironmentVariable("TAVRIN_TEST_SERVER");
  if (url.isEmpty()) GTEST_SKIP() << "needs TAVRIN_TEST_SERVER";
  db::ServerLogin login;
  login.url = url;
  ch::HttpLink link(login), watch(login);
  const QString marker = QStringLiteral("tavrin_kill_%1").arg(QDateTime::currentMSecsSinceEpoch());
  // Ten seconds of work, one row at a time.
  const QString slow = QStringLiteral("SELECT sleepEachRow(0.1), '%1' FROM numbers(100) SETTINGS max_block_size = 1").arg(marker);
  const QString running = QStringLiteral("SELECT count() FROM system.processes WHERE query LIKE '%%1%' AND query NOT LIKE '%system.processes%'")
                              .arg(marker);
  std::atomic<bool> failed{false};
  std::thread query([&] {
    try {
      link.run(slow);
    } catch (const db::DbError& e) {
      failed = e.code() == db::engine_code::Interrupted || !e.text().isEmpty();
    }
  });
  QElapsedTimer clock;
  clock.start();
  while (watch.run(running).trimmed() != "1" && clock.elapsed() < 5000) QThread::msleep(20);
  ASSERT_EQ(watch.run(running).trimmed(), "1") << "the query did not start";
  link.abortAll();
  query.join();
  EXPECT_TRUE(failed);
  clock.restart();
  while (watch.run(running).trimmed() != "0" && clock.elapsed() < 5000) QThread::msleep(20);
  EXPECT_EQ(watch.run(running).trimmed(), "0") << "still running on the server";
  EXPECT_LT(clock.elapsed(), 3000);
}
