// The list window over the real local cluster of the test run (TAVRIN_TEST_SERVER) in
// zones with summer time: the rows of an hour the zone skips or sees twice are keyed,
// ordered, paged and shown as logged, as on a file of the same log.

#include "analyzer/browse/log_grid_model.h"
#include "analyzer/store/log_store.h"
#include "platform/db/engine.h"
#include "tests/analyzer/cli/cli_text_run.h"
#include "tests/cluster/cluster_support.h"
#include "tests/support/summer_time.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace {

// Where two lists first part ("" when they do not).
std::string firstDifference(const QStringList& got, const QStringList& want) {
  for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i)
    if (got.value(i) != want.value(i))
      return QStringLiteral("row %1: \"%2\", not \"%3\"").arg(i).arg(got.value(i), want.value(i)).toStdString();
  return {};
}

void serveUntil(const std::function<bool()>& done, int ms = 60000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class SummerTime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
    database = freshDatabase();
    log = summerTimeLog();
    const QString file = dir.path() + QStringLiteral("/in260308.log");
    writeFile(file, summerTimeLines(log));
    for (const QStringList& args : {QStringList{"server-init", "--cluster", "tavrin"}, QStringList{"import", file}}) {
      const CliText c =
          runCliText(args + QStringList{"--server", serverUrl(), "--database", database}, 300000);
      ASSERT_EQ(c.exit, 0) << c.err.toStdString();
    }
    std::sort(log.begin(), log.end());
  }

  QTemporaryDir dir;
  QString database;
  QList<LoggedRequest> log;
};

}  // namespace

TEST_F(SummerTime, TheListKeysPagesAndShowsTheLoggedTimes) {
  db::ServerLogin login;
  login.url = serverUrl();
  login.database = database;
  for (const ZoneChanges& z : kSummerTimeZones) {
    LocalZone zone(z.zone);
    ASSERT_TRUE(LocalZone::inForce()) << z.zone;
    auto server = db::ServerDatabase::connect(login);
    server->tableNames();  // as the list window does: the layout is read once
    for (const bool newestFirst : {true, false}) {
      SCOPED_TRACE(std::string(z.zone) + (newestFirst ? " newest first" : " oldest first"));
      LogGridModel model;
      model.setInterrupter(server->interrupter());
      QString failure;
      QObject::connect(&model, &LogGridModel::loadingFailed, [&](const QString& text) { failure = text; });
      auto rs = server->openRecordSet(
          QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時") + (newestFirst ? QStringLiteral(" DESC;") : QStringLiteral(";")),
          db::RecordSetKind::Dynaset);
      ASSERT_TRUE(rs->remote());
      model.setRecordSet(std::move(rs));
      serveUntil([&] { return model.isComplete() || !failure.isEmpty(); });
      ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
      ASSERT_EQ(model.rowCount(), log.size());

      // Page by page, as the window scrolls: a page is asked for, then shown when it is here.
      QStringList times;
      QList<LoggedRequest> rows;
      for (int r = 0; r < model.rowCount(); ++r) {
        serveUntil([&] { return !model.cellText(r, store::ColUrl).isEmpty() || !failure.isEmpty(); }, 20000);
        ASSERT_TRUE(failure.isEmpty()) << "row " << r << ": " << failure.toStdString();
        times << model.cellText(r, store::ColTime);
        rows << LoggedRequest{model.cellText(r, store::ColTime), model.cellText(r, store::ColUrl)};
      }
      EXPECT_EQ(firstDifference(times, shownTimes(log, newestFirst)), "");
      // Each row once, none lost or shown twice where a page ends inside an hour.
      QList<LoggedRequest> want;
      for (const LoggedRequest& r : log) want << LoggedRequest{shownTime(r.time), r.url};
      std::sort(rows.begin(), rows.end());
      std::sort(want.begin(), want.end());
      EXPECT_TRUE(rows == want);
    }
  }
}
