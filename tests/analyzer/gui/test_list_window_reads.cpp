#include "analyzer/browse/table_reads.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Reads that hold on until the test lets them go (or a stop is asked for), and put the
// program's own back afterwards.
struct HeldReads {
  HeldReads() : saved(tableReads()) {
    tableReads().span = [this](ViewSpanInfo& span, const DataSource& source, const SpanFilter& filter,
                               sys::BackgroundTask::Stop& stop) {
      hold(stop, spanStarted);
      if (!stop.requested()) ReadViewSpan(span, source.path, filter);
    };
    tableReads().count = [this](const DataSource& source, const QString& query, sys::BackgroundTask::Stop& stop) {
      hold(stop, countStarted);
      return saved.count(source, query, stop);
    };
  }
  ~HeldReads() {
    release = true;
    tableReads() = saved;
  }
  void hold(sys::BackgroundTask::Stop& stop, std::atomic<bool>& started) {
    started = true;
    while (!release && !stop.requested()) QThread::msleep(1);
    if (stop.requested()) ++stopped;
  }

  TableReads saved;
  std::atomic<bool> release{false}, spanStarted{false}, countStarted{false};
  std::atomic<int> stopped{0};
};

void fill(const QString& path, int rows) {
  MakeLogDb(path);
  auto database = db::Database::open(path);
  database->beginTransaction();
  auto app = database->appender(QStringLiteral("WWW"));
  for (int i = 0; i < rows; ++i) {
    app->bindText(0, QStringLiteral("10.0.0.%1").arg(i % 200));
    app->bindDateTime(2, QDateTime(QDate(2003, 1, 5), QTime(0, 0)).addSecs(i * 60));
    for (int c : {1, 3, 4, 5, 9, 11, 12, 13}) app->bindText(c, QStringLiteral("-"));
    for (int c : {6, 7, 8}) app->bindInt64(c, 0);
    app->bindText(10, QStringLiteral("0"));
    app->append();
  }
  app.reset();
  database->commit();
}

template <class Done>
void runUntil(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

// While the span and the count are still being read, the window shows its first rows,
// scrolls, repaints and closes; closing stops both reads.
TEST(ListWindowReads, TheWindowAnswersWhileReadsRunAndClosingStopsThem) {
  ViewWorld w;
  fill(w.host.s.curDbPath, 6000);
  HeldReads held;
  frmDataGrid* f = w.views.openView(ViewAll);
  ASSERT_TRUE(f);
  f->model()->setChunkBudget(0);  // the keys stay where the first chunk left them
  runUntil([&] { return held.spanStarted && held.countStarted; });
  ASSERT_TRUE(held.spanStarted && held.countStarted);
  EXPECT_TRUE(w.views.spanPending());

  QCoreApplication::processEvents();
  EXPECT_GT(f->grid()->model()->rowCount(), 0);
  f->grid()->verticalScrollBar()->setValue(100);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->grid()->verticalScrollBar()->value(), 100);
  EXPECT_FALSE(f->grab().isNull());

  f->cmdCancel->click();
  runUntil([&] { return w.openKinds().isEmpty(); });
  EXPECT_TRUE(w.openKinds().isEmpty());
  EXPECT_FALSE(w.views.spanPending());
  runUntil([&] { return held.stopped == 2; });
  EXPECT_EQ(held.stopped, 2);
}

// The count of the worker shows as soon as it is there, in the caption and the status
// bar alike, while the keys are still being collected; the span follows.
TEST(ListWindowReads, TheCountShowsBeforeTheKeysAreAllIn) {
  ViewWorld w;
  fill(w.host.s.curDbPath, 6000);
  HeldReads held;
  frmDataGrid* f = w.views.openView(ViewAll);
  ASSERT_TRUE(f);
  f->model()->setChunkBudget(0);
  runUntil([&] { return held.countStarted.load(); });
  EXPECT_FALSE(f->windowTitle().endsWith(QStringLiteral("6,000件")));
  held.release = true;
  runUntil([&] { return f->windowTitle().endsWith(QStringLiteral("6,000件")) && !w.views.spanPending(); });
  EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("：抽出件数 6,000件"))) << f->windowTitle().toStdString();
  EXPECT_TRUE(w.host.statusText(1).contains(QStringLiteral("抽出件数 6,000件"))) << w.host.statusText(1).toStdString();
  EXPECT_LT(f->model()->knownRows(), 6000);
  EXPECT_EQ(w.state.viewSpan.daysWithData, 5);
  f->cmdCancel->click();
}
