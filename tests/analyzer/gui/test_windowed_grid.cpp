#include "analyzer/browse/windowed_grid_gui.h"
#include "analyzer/output/frmCSV.h"
#include "analyzer/output/hard_copy.h"
#include "analyzer/reports/frmSyukei.h"
#include "analyzer/store/log_store.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kRows = 3000;
constexpr int kWindow = 300;

// The list window over a generated log longer than a (small) row window.
struct LongList {
  LongList() {
    MakeGeneratedWww(w.host.s.curDbPath, kRows, 17, QDate(2003, 1, 5), 10);
    w.host.s.recordCount = kRows;
    f = w.open(ViewAll);
    if (!f) return;
    f->completeCount();
    f->model()->setWindowCapacity(kWindow);
    g = f->rows();
    QCoreApplication::processEvents();
  }
  // The absolute row the view shows on its `n`th line (its last: -1), or -2 when its
  // text is not that row's.
  qint64 rowOnLine(int n) const {
    const int h = f->grid()->verticalHeader()->defaultSectionSize();
    const QModelIndex i = f->grid()->indexAt(QPoint(4, n < 0 ? f->grid()->viewport()->height() - 2 : n * h + h / 2));
    if (!i.isValid()) return -1;
    const qint64 row = f->model()->window().toAbsolute(i.row());
    return i.data().toString() == f->model()->cellText(int(row), i.column()) ? row : -2;
  }
  qint64 currentShown() const {
    const QModelIndex i = f->grid()->currentIndex();
    return i.isValid() && f->grid()->selectionModel()->isRowSelected(i.row()) ? f->model()->window().toAbsolute(i.row())
                                                                               : -1;
  }

  ViewWorld w;
  frmDataGrid* f = nullptr;
  WindowedGrid* g = nullptr;
};

}  // namespace

TEST(WindowedGrid, TheScrollBarCoversAllRowsAndTheCountsStayWhole) {
  LongList l;
  ASSERT_TRUE(l.f);
  EXPECT_EQ(l.f->model()->rowCount(), kWindow);
  EXPECT_TRUE(l.g->scrollBar()->isVisible());
  EXPECT_FALSE(l.f->grid()->verticalScrollBar()->isVisible());
  EXPECT_EQ(l.g->scrollBar()->maximum(), kRows - l.f->grid()->verticalScrollBar()->pageStep());
  EXPECT_TRUE(l.f->windowTitle().endsWith(QStringLiteral("：抽出件数 3,000件"))) << l.f->windowTitle().toStdString();
  EXPECT_TRUE(l.w.host.statusText(1).contains(QStringLiteral("抽出件数 3,000件")));

  // Dragging the bar to the end shows the last row on the last line.
  l.g->scrollBar()->setValue(l.g->scrollBar()->maximum());
  QCoreApplication::processEvents();
  EXPECT_EQ(l.g->topRow(), l.g->scrollBar()->maximum());
  EXPECT_EQ(l.rowOnLine(-1), kRows - 1);
  // The middle, by the bar: the window moved under it.
  l.g->scrollBar()->setValue(kRows / 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(l.rowOnLine(0), kRows / 2);
  EXPECT_TRUE(l.f->model()->window().contains(kRows / 2));
  EXPECT_TRUE(l.f->windowTitle().endsWith(QStringLiteral("3,000件")));

  // A short result leaves the grid as it always was.
  l.f->model()->setWindowCapacity(RowWindow::kDefaultCapacity);
  QCoreApplication::processEvents();
  EXPECT_FALSE(l.g->scrollBar()->isVisible());
  EXPECT_EQ(l.f->model()->rowCount(), kRows);
  EXPECT_EQ(l.f->grid()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(WindowedGrid, KeysAndWheelWalkAcrossTheWindowEdges) {
  LongList l;
  ASSERT_TRUE(l.f);
  QTableView* grid = l.f->grid();
  grid->setFocus();
  // Page by page down past several window edges: each page moves the rows by a page.
  const int page = l.f->rowsInView() - 2;
  qint64 top = 0;
  for (int i = 0; i < 2 * kWindow / page; ++i) {
    QTest::keyClick(grid, Qt::Key_PageDown);
    top += page;
    ASSERT_EQ(l.g->topRow(), top) << "page " << i;
    ASSERT_EQ(l.rowOnLine(0), top) << "page " << i;
  }
  EXPECT_GT(l.f->model()->window().first(), 0);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(l.rowOnLine(0), top + 1);
  // Line by line back up across the window's upper edge.
  const qint64 first = l.f->model()->window().first();
  while (l.g->topRow() > 0 && l.f->model()->window().first() == first) QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_LT(l.f->model()->window().first(), first);
  EXPECT_EQ(l.rowOnLine(0), l.g->topRow());

  // The wheel scrolls on over the edge as well.
  const qint64 before = l.g->topRow();
  for (int i = 0; i < 60; ++i) {
    QWheelEvent wheel(QPointF(10, 10), grid->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &wheel);
  }
  EXPECT_GT(l.g->topRow(), before + 60);
  EXPECT_EQ(l.rowOnLine(0), l.g->topRow());

  // Ctrl+End makes the last row current and shows it; Ctrl+Home the first.
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(l.g->currentRow(), kRows - 1);
  EXPECT_EQ(l.currentShown(), kRows - 1);
  EXPECT_EQ(l.rowOnLine(-1), kRows - 1);
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(l.currentShown(), 0);
  EXPECT_EQ(l.g->topRow(), 0);
}

TEST(WindowedGrid, TheCurrentRowSurvivesWindowMovesAndASortStartsAtTheTop) {
  LongList l;
  ASSERT_TRUE(l.f);
  QTableView* grid = l.f->grid();
  const int h = grid->verticalHeader()->defaultSectionSize();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(4, 3 * h + h / 2));
  EXPECT_EQ(l.g->currentRow(), 3);

  // A move that keeps the row in the window, one that leaves it out, and back again.
  l.g->scrollToRow(kWindow - 20);
  EXPECT_GT(l.f->model()->window().first(), 0);
  EXPECT_EQ(l.currentShown(), -1);  // out of the window: nothing selected in it
  l.g->scrollToRow(0);
  EXPECT_EQ(l.currentShown(), 3);
  l.g->setCurrentRow(150);
  l.g->scrollToRow(kWindow - 60);
  ASSERT_TRUE(l.f->model()->window().contains(150));
  ASSERT_GT(l.f->model()->window().first(), 0);
  EXPECT_EQ(l.currentShown(), 150);
  l.g->scrollToRow(2500);
  EXPECT_EQ(l.g->currentRow(), 150);
  l.g->scrollToRow(140);
  EXPECT_EQ(l.currentShown(), 150);

  // A header click sorts anew: the rows start at the top, the count stays whole.
  l.g->scrollToEnd();
  l.f->sortByColumn(2);
  l.f->completeCount();
  QCoreApplication::processEvents();
  EXPECT_EQ(l.g->topRow(), 0);
  EXPECT_EQ(l.g->scrollBar()->value(), 0);
  EXPECT_EQ(l.f->model()->window().first(), 0);
  EXPECT_EQ(l.g->currentRow(), -1);
  EXPECT_EQ(l.rowOnLine(0), 0);
  EXPECT_TRUE(l.f->windowTitle().endsWith(QStringLiteral("3,000件")));
  EXPECT_TRUE(l.g->scrollBar()->isVisible());
}

// A URL tally can run to millions of rows: its grid holds a window of them too, and its
// CSV file still carries every row.
TEST(WindowedGrid, ALongUrlTallyScrollsToItsLastRowAndWritesEveryRow) {
  ViewWorld w;
  const int urls = 400;
  MakeLogDb(w.host.s.curDbPath);
  {
    auto database = db::Database::open(w.host.s.curDbPath);
    database->beginTransaction();
    auto app = database->appender(store::kTable);
    for (int n = 0; n < urls; ++n) {
      app->bindText(store::ColClient, QStringLiteral("10.0.0.1"));
      app->bindDateTime(store::ColTime, QDateTime(QDate(2003, 1, 5), QTime(0, 0)).addSecs(n));
      app->bindText(store::ColUrl, QStringLiteral("/p%1.htm").arg(n, 3, 10, QChar(u'0')));
      app->bindText(store::ColWinStatus, QStringLiteral("0"));
      app->append();
    }
    app.reset();
    database->commit();
  }
  ASSERT_TRUE(w.openForTally(0));
  frmSyukei t(w.host, w.state);
  t.start();
  t.show();  // the first run starts here and comes back from the worker
  ASSERT_TRUE(QTest::qWaitFor([&] { return !t.busy(); }));
  t.model()->setWindowCapacity(60);
  QCoreApplication::processEvents();
  auto* g = t.findChild<WindowedGrid*>();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->scrollBar()->isVisible());
  g->scrollToEnd();
  const QModelIndex last = t.grid()->indexAt(QPoint(4, t.grid()->viewport()->height() - 2 -
                                                           (t.grid()->viewport()->height() %
                                                            t.grid()->verticalHeader()->defaultSectionSize())));
  ASSERT_TRUE(last.isValid());
  EXPECT_EQ(t.model()->window().toAbsolute(last.row()), urls - 1);

  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<frmCSV*>(top); c && c->isVisible()) {
        c->Opt[1]->click();
        c->cmbFile->setEditText(w.env.path("urls"));
        c->Cmd[0]->click();
        return;
      }
    ADD_FAILURE() << "the output choice window did not open";
  });
  w.env.prompter()
      .expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24)
      .expectMessage(QStringLiteral("出力完了"), ui::ButtonNo, 24);
  t.cmdPrn->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !CsvOutputBusy(&t); }));  // the file's final write ends aside
  QFile file(w.env.path("urls.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  EXPECT_EQ(lines.size(), urls + 2);  // heading, every URL, the empty piece after the last CR LF
  t.reject();
}
