// The list window's top panel and header in windows of every size.

#include "analyzer/browse/browse_state.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

TEST(ListWindowPanel, KeepsItsHeightAndControlSizesInASmallWindow) {
  ViewWorld w;
  frmDataGrid* all = w.open(ViewAll);
  ASSERT_TRUE(all);
  auto* sub = qobject_cast<QMdiSubWindow*>(all->parentWidget());
  sub->resize(900, 500);
  QCoreApplication::processEvents();
  QWidget* panel = all->Frame1->parentWidget();
  const int height = panel->height();
  const int frame = all->Frame1->width();

  // Tiled small: the panel stays as designed, the grid takes what is left.
  sub->resize(320, 260);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->height(), height);
  EXPECT_EQ(all->Frame1->width(), frame);
  for (QPushButton* b : {all->cmdQ[0], all->cmdQ[1], all->cmdQ[2], all->cmdQ[3], all->cmdPrn, all->cmdCancel, all->cmdSh})
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  EXPECT_GE(all->Check1->width(), all->Check1->sizeHint().width());
  EXPECT_TRUE(all->Check1->isVisibleTo(all));
  // The buttons' row and the URL row never overlap.
  EXPECT_LE(all->cmdQ[0]->geometry().bottom(), all->cmbTarget0->geometry().top());
  EXPECT_GT(all->grid()->height(), 0);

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
