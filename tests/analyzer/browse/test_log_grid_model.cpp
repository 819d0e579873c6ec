#include "analyzer/browse/log_grid_model.h"

#include "analyzer/store/log_store.h"
#include "platform/db/engine.h"
#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/test_env.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// `rows` requests, one a second from 2003-01-05 00:00:00, to "/p<n>.htm".
void makeRows(const QString& path, int rows) {
  MakeLogDb(path);
  auto database = db::Database::open(path);
  auto app = database->appender(store::kTable);
  database->beginTransaction();
  const QDateTime start(QDate(2003, 1, 5), QTime(0, 0));
  for (int n = 0; n < rows; ++n) {
    app->bindText(store::ColClient, QStringLiteral("10.0.0.1"));
    app->bindDateTime(store::ColTime, start.addSecs(n));
    app->bindText(store::ColUrl, QStringLiteral("/p%1.htm").arg(n));
    app->bindText(store::ColWinStatus, QStringLiteral("0"));
    app->append();
  }
  database->commit();
}

// Serves events until the model's count is final or ten seconds have passed.
void waitUntilComplete(const LogGridModel& model) {
  QDeadlineTimer deadline(10000);
  while (!model.isComplete() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

TEST(LogGridModel, EveryRowArrivesBeyondTheFirstChunkAndTheCountIsFinal) {
  TestEnv env;
  const QString path = env.path(QStringLiteral("log.mdb"));
  const int total = 30000;
  makeRows(path, total);
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);

  LogGridModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setChunkBudget(1);  // many small chunks, as over a large log
  QSignalSpy finished(&model, &LogGridModel::loadingFinished);
  QSignalSpy known(&model, &LogGridModel::rowsKnown);
  model.setRecordSet(database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC"),
                                             db::RecordSetKind::Dynaset));
  EXPECT_FALSE(model.isComplete());
  EXPECT_LT(model.rowCount(), total);
  waitUntilComplete(model);

  ASSERT_TRUE(model.isComplete());
  EXPECT_EQ(model.rowCount(), total);
  EXPECT_EQ(model.knownRows(), total);
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0][0].toLongLong(), total);
  ASSERT_FALSE(known.isEmpty());
  EXPECT_EQ(known.last()[0].toLongLong(), total);
  EXPECT_EQ(model.cellText(0, store::ColUrl), QStringLiteral("/p29999.htm"));
  EXPECT_EQ(model.cellText(total - 1, store::ColUrl), QStringLiteral("/p0.htm"));
  EXPECT_EQ(model.data(model.index(total - 1, store::ColTime)).toString(), QStringLiteral("2003/01/05 0:00:00"));

  // A new result resets the count; the old chunks do not leak into it.
  model.setRecordSet(database->openRecordSet(QStringLiteral("SELECT * FROM WWW WHERE 対象URL = '/p7.htm'"),
                                             db::RecordSetKind::Dynaset));
  waitUntilComplete(model);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(finished.size(), 2);
}

TEST(LogGridModel, ARowThatVanishedAfterItsKeyWasReadShowsEmpty) {
  TestEnv env;
  const QString path = env.path(QStringLiteral("log.mdb"));
  MakeSampleWww(path);
  auto reader = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  LogGridModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setRecordSet(reader->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時"), db::RecordSetKind::Dynaset));
  ASSERT_TRUE(model.isComplete());
  ASSERT_EQ(model.rowCount(), 6);

  // Another connection deletes the third row before anyone looked at it.
  db::Database::open(path)->execute(QStringLiteral("DELETE FROM WWW WHERE 対象URL = '/Default.htm'"));

  EXPECT_EQ(model.rowCount(), 6);
  for (int c = 0; c < model.columnCount(); ++c) EXPECT_EQ(model.cellText(2, c), QString()) << c;
  EXPECT_FALSE(model.cellValue(2, store::ColUrl).isValid() && !model.cellValue(2, store::ColUrl).isNull());
  EXPECT_EQ(model.cellText(1, store::ColUrl), QStringLiteral("/img/a.gif"));
  EXPECT_EQ(model.cellText(3, store::ColUrl), QStringLiteral("/data/file.zip"));
}

TEST(LogGridModel, AWideCrossTabShowsEveryCellWhereItBelongs) {
  // 100 URLs as columns: wider than the model's whole-row cache, so cells are read alone.
  TestEnv env;
  const QString path = env.path("wide.mdb");
  makeRows(path, 300);
  auto database = db::Database::open(path);
  LogGridModel model;
  model.setRecordSet(database->openRecordSet(
      QStringLiteral("TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW "
                     "WHERE 対象URL Like '/p1*' GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;"),
      db::RecordSetKind::Snapshot));
  waitUntilComplete(model);
  // /p1, /p10-/p19 and /p100-/p199: 111 URLs.
  ASSERT_EQ(model.columnCount(), 2 + 111);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.cellText(0, 0), QStringLiteral("10.0.0.1"));
  EXPECT_EQ(model.cellText(0, 1), QStringLiteral("111"));
  for (int c = 2; c < model.columnCount(); ++c) {
    EXPECT_EQ(model.cellText(0, c), QStringLiteral("1")) << c;
    EXPECT_EQ(model.data(model.index(0, c)).toString(), QStringLiteral("1")) << c;
  }
  EXPECT_EQ(model.cellText(1, 2), QString());
  EXPECT_EQ(model.cellText(0, model.columnCount()), QString());
}

// Above its window the model tells the view of the window's rows only, while the keys go
// on arriving; the view's rows, the indexes it holds and cellText() agree after a move.
TEST(LogGridModel, ALongResultShowsAWindowOfItsRows) {
  TestEnv env;
  const QString path = env.path(QStringLiteral("log.mdb"));
  const int total = 30000;
  makeRows(path, total);
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);

  LogGridModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setWindowCapacity(1000);
  model.setChunkBudget(1);
  model.setRecordSet(database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC"),
                                             db::RecordSetKind::Dynaset));
  waitUntilComplete(model);
  ASSERT_TRUE(model.isComplete());
  EXPECT_EQ(model.rowCount(), 1000);
  EXPECT_EQ(model.totalRows(), total);
  EXPECT_EQ(model.knownRows(), total);
  EXPECT_EQ(model.cellText(total - 1, store::ColUrl), QStringLiteral("/p0.htm"));  // absolute

  const QPersistentModelIndex kept = model.index(700, store::ColUrl);   // absolute row 700
  const QPersistentModelIndex leaves = model.index(10, store::ColUrl);  // absolute row 10
  QSignalSpy moved(&model, &LogGridModel::windowMoved);
  EXPECT_TRUE(model.moveWindow(500));
  EXPECT_FALSE(model.moveWindow(500));
  EXPECT_EQ(moved.size(), 1);
  EXPECT_EQ(model.rowCount(), 1000);
  EXPECT_EQ(kept.row(), 200);
  EXPECT_FALSE(leaves.isValid());
  EXPECT_EQ(model.index(0, store::ColUrl).data().toString(), model.cellText(500, store::ColUrl));
  EXPECT_EQ(model.index(0, store::ColUrl).data().toString(), QStringLiteral("/p29499.htm"));

  // Past the end the window stops at the last rows; a new result starts at its top.
  model.moveWindow(total);
  EXPECT_EQ(model.window().first(), total - 1000);
  EXPECT_EQ(model.index(999, store::ColUrl).data().toString(), QStringLiteral("/p0.htm"));
  model.setRecordSet(database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時"),
                                             db::RecordSetKind::Dynaset));
  waitUntilComplete(model);
  EXPECT_EQ(model.window().first(), 0);
  EXPECT_EQ(model.index(0, store::ColUrl).data().toString(), QStringLiteral("/p0.htm"));
}
