// The list window's top panel and header in windows of every size.

#include "analyzer/browse/browse_state.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

TEST(ListWindowPanel, ControlsStayWholeInNarrowTiles) {
  ViewWorld w;
  frmDataGrid* all = w.open(ViewAll);
  ASSERT_TRUE(all);
  auto* sub = qobject_cast<QMdiSubWindow*>(all->parentWidget());
  sub->resize(1200, 500);
  QCoreApplication::processEvents();
  QWidget* panel = all->Frame1->parentWidget();
  const int wideHeight = panel->height();
  const int frame = all->Frame1->width();
  const QList<QWidget*> controls{all->Frame1, all->cmdQ[0], all->cmdQ[1], all->cmdQ[2], all->cmdQ[3], all->cmdPrn,
                                 all->cmdCancel, all->Label1_1, all->cmbTarget0, all->cmdSh, all->Label1_2,
                                 all->cmbTarget1};

  // From wide down to a quarter of a small screen tiled side by side: the controls wrap
  // onto more lines, each keeps its size and lies whole inside the window, none covers
  // another, and the grid takes what is left below them.
  for (const int width : {1200, 800, 640, 480, 400, 320, 260}) {
    SCOPED_TRACE(width);
    sub->resize(width, 400);
    QCoreApplication::processEvents();
    EXPECT_GE(panel->height(), wideHeight);
    EXPECT_EQ(all->Frame1->width(), frame);
    for (int i = 0; i < controls.size(); ++i) {
      QWidget* c = controls[i];
      const QRect r(c->mapTo(all, QPoint(0, 0)), c->size());
      EXPECT_TRUE(c->isVisibleTo(all)) << c->objectName().toStdString();
      EXPECT_TRUE(all->rect().contains(r)) << i;
      EXPECT_LE(r.bottom(), all->grid()->mapTo(all, QPoint(0, 0)).y()) << i;
      if (c != all->cmbTarget1) {
        EXPECT_GE(c->width(), c->sizeHint().width()) << i;
      }
      for (int j = 0; j < i; ++j) {
        const QRect o(controls[j]->mapTo(all, QPoint(0, 0)), controls[j]->size());
        EXPECT_FALSE(r.intersects(o)) << i << " over " << j;
      }
    }
    EXPECT_TRUE(all->Check1->isVisibleTo(all));
    EXPECT_GT(all->grid()->height(), 0);
  }
  // Wide again: back to the two lines beside the frame.
  sub->resize(1200, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->height(), wideHeight);
  EXPECT_EQ(all->cmdCancel->y(), all->cmdQ[0]->y());

  // Another view's frame has the same width, whatever its name.
  frmDataGrid* errors = w.open(ViewErrors);
  ASSERT_TRUE(errors);
  EXPECT_EQ(errors->Frame1->width(), frame);
}

TEST(ListWindowPanel, SortedColumnShowsTheIndicatorUntilTheNextSearch) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  QHeaderView* header = f->grid()->horizontalHeader();
  EXPECT_FALSE(header->isSortIndicatorShown());
  f->sortByColumn(0);
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  const Qt::SortOrder first = header->sortIndicatorOrder();
  f->sortByColumn(0);
  EXPECT_NE(header->sortIndicatorOrder(), first);
  f->research();  // rows in the view's own order again
  EXPECT_FALSE(header->isSortIndicatorShown());
}
