#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/url_history.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList column(frmDataGrid* f, int c) {
  QStringList v;
  for (int r = 0; r < f->model()->rowCount(); ++r) v << f->model()->cellText(r, c);
  return v;
}

}  // namespace

TEST(frmDataGrid, AllAddressViewOpensWithCountSpanAndStatus) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), QStringLiteral("全ｱﾄﾞﾚｽ表示：抽出件数 6件"));
  EXPECT_EQ(f->Frame1->title(), QStringLiteral("表示内容：全ｱﾄﾞﾚｽ"));
  EXPECT_EQ(w.host.statusText(1),
            QStringLiteral("【2003.01.05～2003.01.07】総ﾚｺｰﾄﾞ数 6件 ／ 抽出件数 6件（全ｱﾄﾞﾚｽ対象）"));
  EXPECT_EQ(w.state.viewQuery[ViewAll].rowCount, 6);
  EXPECT_EQ(w.state.viewQuery[ViewAll].order, QStringLiteral("接続日時 DESC;"));
  EXPECT_EQ(w.state.viewSpan.calendarDays, 3);
  EXPECT_EQ(w.state.viewSpan.daysWithData, 3);
  EXPECT_EQ(w.state.curViewKind, ViewAll);
  EXPECT_TRUE(w.host.tools);
  EXPECT_EQ(column(f, 0).first(), QStringLiteral("61.2.3.4"));

  // Only the chosen columns show; clearing the box shows all of them.
  EXPECT_FALSE(f->grid()->isColumnHidden(0));
  EXPECT_TRUE(f->grid()->isColumnHidden(1));
  f->Check1->setChecked(false);
  EXPECT_FALSE(f->grid()->isColumnHidden(1));

  // Choosing the view again only brings the window forward: its rows are not read again.
  w.state.viewQuery[ViewAll].rowCount = 99;
  EXPECT_EQ(w.open(ViewAll), f);
  EXPECT_EQ(w.openKinds(), QList<int>{ViewAll});
  EXPECT_EQ(w.state.viewQuery[ViewAll].rowCount, 99);
}

TEST(frmDataGrid, EmptyTableAndRefusedViews) {
  ViewWorld w;
  MakeWww(w.host.s.curDbPath, {});
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral("：抽出件数 0件")));
  EXPECT_EQ(w.state.viewSpan.daysWithData, 0);

  // No private pattern: the "確認" box and no window; the global view lists every row.
  w.host.s.prefs.privatePatterns = {};
  w.env.prompter().expectMessage(QStringLiteral("確認"), 1, 10);
  EXPECT_EQ(w.open(ViewPrivate), nullptr);
  MakeSampleWww(w.env.path("other.mdb"));
  w.host.s.curDbPath = w.env.path("other.mdb");
  frmDataGrid* g = w.open(ViewGlobal);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rowCount(), 6);

  // A database that is not there: a clear box, nothing opens.
  w.host.s.curDbPath = w.env.path("missing.mdb");
  w.env.prompter().expectMessage(QString(), 1);
  EXPECT_EQ(w.open(ViewErrors), nullptr);
  EXPECT_TRUE(w.env.prompter().asked().last().text.startsWith(QStringLiteral("Error:")));
}

TEST(frmDataGrid, SwitchReopensAddressViewsOnly) {
  ViewWorld w;
  w.open(ViewAll);
  frmDataGrid* errors = w.open(ViewErrors);
  w.env.prompter().expectInput(QStringLiteral("IPｱﾄﾞﾚｽ指定"), QStringLiteral("202.1?0.*"));
  w.open(ViewSpecified);
  w.host.okOnly = true;
  // The specified view asks for its pattern again.
  w.env.prompter().expectInput(QStringLiteral("IPｱﾄﾞﾚｽ指定"), QStringLiteral("202.1?0.*"));
  w.views.normalAccessOnlyChanged();
  EXPECT_EQ(w.views.listWindow(ViewErrors), errors);
  frmDataGrid* all = w.views.listWindow(ViewAll);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->windowTitle().startsWith(QStringLiteral("全ｱﾄﾞﾚｽ表示(正常ｱｸｾｽ分)：")));
  EXPECT_EQ(all->rowCount(), 5);
  EXPECT_EQ(w.views.listWindow(ViewSpecified)->rowCount(), 1);
  EXPECT_EQ(w.openKinds(), (QList<int>{ViewErrors, ViewAll, ViewSpecified}));
}

TEST(frmDataGrid, AccessErrorViewShowsServiceStatus) {
  ViewWorld w;
  w.state.fieldFlags = BuildFieldFlags(QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,対象URL"));
  frmDataGrid* errors = w.open(ViewErrors);
  frmDataGrid* all = w.open(ViewAll);
  EXPECT_FALSE(errors->grid()->isColumnHidden(store::ColStatus));
  EXPECT_TRUE(all->grid()->isColumnHidden(store::ColStatus));
  EXPECT_TRUE(errors->grid()->isColumnHidden(10));
}

TEST(frmDataGrid, ResearchByTargetUrlAndHistory) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  f->cmbTarget0->setCurrentIndex(TargetSpecified);
  emit f->cmbTarget0->activated(TargetSpecified);
  EXPECT_TRUE(f->cmbTarget1->isEnabled());
  f->cmbTarget1->setEditText(QStringLiteral("  not /img/*  "));
  f->research();
  EXPECT_EQ(f->rowCount(), 5);
  f->cmbTarget1->setEditText(QStringLiteral("/c*"));
  f->research();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("全ｱﾄﾞﾚｽ表示：抽出件数 1件"));
  f->cmbTarget1->setEditText(QStringLiteral("NOT /IMG/*"));  // the same entry in other case
  f->research();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("全ｱﾄﾞﾚｽ表示：抽出件数 5件"));
  EXPECT_EQ(f->urlHistory(), (QStringList{"/c*", "not /img/*"}));
  // The view's own condition is unchanged by a re-search.
  EXPECT_EQ(w.state.viewQuery[ViewAll].condition, QString());

  emit f->cmbTarget0->activated(TargetAll);
  EXPECT_FALSE(f->cmbTarget1->isEnabled());
  EXPECT_EQ(f->cmbTarget1->currentText(), QString());

  f->cmdCancel->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(ReadUrlHistory(SettingsStore::analyzer(), "TargetURL0"), (QStringList{"/c*", "not /img/*"}));
  EXPECT_EQ(w.host.statusText(1), QStringLiteral("ｽﾃｰﾀｽ"));
}

TEST(frmDataGrid, HeaderClicksSortAscendingDescendingAscending) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  const int url = 12;
  f->grid()->horizontalHeader()->sectionClicked(url);
  EXPECT_TRUE(f->query().endsWith(QStringLiteral("ORDER BY [対象URL]")));
  EXPECT_EQ(column(f, url).first(), QStringLiteral("/Default.htm"));
  f->grid()->horizontalHeader()->sectionClicked(url);
  EXPECT_EQ(column(f, url).first(), QStringLiteral("/missing.htm"));
  f->grid()->horizontalHeader()->sectionClicked(url);
  EXPECT_EQ(column(f, url).first(), QStringLiteral("/Default.htm"));
  EXPECT_EQ(f->rowCount(), 6);
}

TEST(frmDataGrid, HeaderClickAfterAPatternHoldingOrderBy) {
  // The typed pattern holds the words of the order clause: only the query's own clause
  // is replaced, and no error box appears.
  ViewWorld w;
  MakeWww(w.host.s.curDbPath, {{"10.0.0.1", "2003-01-05 09:00:00", "/b/order by/x.htm"},
                               {"10.0.0.2", "2003-01-05 10:00:00", "/a/order by/y.htm"},
                               {"10.0.0.3", "2003-01-05 11:00:00", "/c.htm"}});
  frmDataGrid* f = w.open(ViewAll);
  f->cmbTarget0->setCurrentIndex(TargetSpecified);
  f->cmbTarget1->setEditText(QStringLiteral("*order by*"));
  f->research();
  ASSERT_EQ(f->rowCount(), 2);
  const int url = 12;
  f->grid()->horizontalHeader()->sectionClicked(url);
  EXPECT_TRUE(w.env.prompter().asked().isEmpty());
  EXPECT_TRUE(f->query().contains(QStringLiteral("Like '*order by*'"))) << f->query().toStdString();
  EXPECT_TRUE(f->query().endsWith(QStringLiteral("ORDER BY [対象URL]")));
  EXPECT_EQ(column(f, url), (QStringList{"/a/order by/y.htm", "/b/order by/x.htm"}));
}

TEST(frmDataGrid, ResearchFailureAbortClosesTheWindow) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  // The table goes away under the open window: the re-search fails, Abort closes it.
  {
    auto database = db::Database::open(w.host.s.curDbPath);
    database->execute(QStringLiteral("DROP TABLE WWW"));
  }
  w.env.prompter().expectMessage(QStringLiteral("実行時ｴﾗｰが発生しました"), ui::ButtonAbort);
  f->research();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.env.prompter().asked().size(), 1);
  EXPECT_TRUE(w.openKinds().isEmpty());
}

TEST(frmDataGrid, KeysScrollByRowsInViewAndEscAsksToStop) {
  TestEnv env;
  TestHost host;
  host.s.curDbPath = env.path("many.mdb");
  MakeLogDb(host.s.curDbPath);
  {
    auto database = db::Database::open(host.s.curDbPath);
    database->beginTransaction();
    for (int i = 0; i < 200; ++i)
      database->execute(QStringLiteral("INSERT INTO WWW VALUES ('10.0.0.%1', '-', '2003-01-05 10:%2:00', 'W', 'S', "
                                       "'1', 1, 1, 1, 'OK', '0', 'GET', '/p%1', '-')")
                            .arg(i % 250).arg(i % 60, 2, 10, QLatin1Char('0')));
    database->commit();
  }
  host.s.prefs.listWindowState = 0;
  BrowseState state;
  ViewController views(host, state);
  frmDataGrid* f = views.openView(ViewAll);
  ASSERT_TRUE(f);
  f->parentWidget()->resize(800, 500);
  QCoreApplication::processEvents();
  f->grid()->setFocus();
  const int rows = f->rowsInView();
  ASSERT_GT(rows, 4);
  QScrollBar* bar = f->grid()->verticalScrollBar();
  const QModelIndex current = f->grid()->currentIndex();
  QTest::keyClick(f->grid(), Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), rows - 2);
  QTest::keyClick(f->grid(), Qt::Key_Down);
  EXPECT_EQ(bar->value(), rows - 1);
  QTest::keyClick(f->grid(), Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(f->grid()->currentIndex(), current);
  EXPECT_FALSE(state.stopRequest);
  QTest::keyClick(f->grid(), Qt::Key_Escape);
  EXPECT_TRUE(state.stopRequest);
}

TEST(frmDataGrid, ColumnWidthsRememberedAcrossRuns) {
  ViewWorld w;
  SettingsStore& st = SettingsStore::analyzer();
  st.write("ColWidth", "colw1", qint64(2400));  // a column "選択情報のみ" hides
  st.write("ColWidth", "colw2", qint64(1500));
  frmDataGrid* f = w.open(ViewAll);
  const double dpi = f->logicalDpiX();
  EXPECT_EQ(f->grid()->columnWidth(2), twipsToPixels(1500, dpi));
  f->grid()->horizontalHeader()->resizeSection(0, 200);
  f->cmdCancel->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(st.number("ColWidth", "colw0"), pixelsToTwips(200, dpi));
  EXPECT_EQ(st.number("ColWidth", "colw1"), 2400);
  EXPECT_EQ(st.number("ColWidth", "colw2"), 1500);

  frmDataGrid* g = w.open(ViewAll);
  EXPECT_EQ(g->grid()->columnWidth(0), 200);
}

namespace {

int lastShown(QHeaderView* h) {
  for (int v = h->count() - 1; v >= 0; --v)
    if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v);
  return -1;
}

}  // namespace

TEST(frmDataGrid, LastColumnTakesTheFreeWidthAndKeepsItsOwn) {
  ViewWorld w;
  SettingsStore& st = SettingsStore::analyzer();
  st.write("ColWidth", "colw0", qint64(900));  // narrow, as a user left it
  frmDataGrid* f = w.open(ViewAll);
  auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  QHeaderView* h = f->grid()->horizontalHeader();
  const int last = lastShown(h);
  ASSERT_GT(last, 0);
  sub->resize(300, 400);  // narrower than the columns: nothing to fill
  QCoreApplication::processEvents();
  ASSERT_GT(h->length(), f->grid()->viewport()->width());
  QList<int> before;
  for (int c = 0; c < h->count(); ++c) before << h->sectionSize(c);
  const int own = before[last];

  // Widened: the last column grows to the grid's edge, the others stay as they were.
  sub->resize(1500, 400);
  QCoreApplication::processEvents();
  EXPECT_GT(h->sectionSize(last), own + 900);
  for (int c = 0; c < h->count(); ++c) {
    if (c == last) continue;
    EXPECT_EQ(h->sectionSize(c), before[c]) << c;
  }
  EXPECT_EQ(h->length(), f->grid()->viewport()->width());

  // A column made narrower gives its width to the last one.
  h->resizeSection(0, h->sectionSize(0) - 20);
  EXPECT_EQ(h->length(), f->grid()->viewport()->width());

  // Without "選択情報のみ" another column is the last one; the first gets its width back.
  f->Check1->setChecked(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(h->sectionSize(last), own);
  f->Check1->setChecked(true);
  QCoreApplication::processEvents();

  // What is remembered is the last column's own width, not what it filled.
  f->cmdCancel->click();
  QCoreApplication::processEvents();
  const double dpi = f->logicalDpiX();
  EXPECT_EQ(st.number("ColWidth", "colw" + QString::number(last)), pixelsToTwips(own, dpi));
  EXPECT_EQ(st.number("ColWidth", "colw0"), pixelsToTwips(before[0] - 20, dpi));
}

TEST(frmDataGrid, DoubleClickOnAHeadingEdgeFitsTheColumn) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  qobject_cast<QMdiSubWindow*>(f->parentWidget())->resize(1200, 400);
  QCoreApplication::processEvents();
  QHeaderView* h = f->grid()->horizontalHeader();
  h->resizeSection(0, 30);  // "203.0.113.…" and less
  const int last = h->sectionSize(lastShown(h));
  // The handle is the column's right edge.
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 29, h->height() / 2));
  QCoreApplication::processEvents();
  const int fitted = h->sectionSize(0);
  EXPECT_GE(fitted, f->grid()->fontMetrics().horizontalAdvance(QStringLiteral("192.168.1.10")));
  EXPECT_FALSE(h->isSortIndicatorShown());               // not taken for a click on the heading
  EXPECT_EQ(h->sectionSize(lastShown(h)), last - (fitted - 30));  // the last column gives way
}

TEST(frmDataGrid, TallyButtonsRecordTheRequest) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewErrors);
  f->cmbTarget0->setCurrentIndex(TargetSpecified);
  f->cmbTarget1->setEditText(QStringLiteral(" /x* "));
  EXPECT_TRUE(f->cmdQ[2]->isEnabled());
  emit f->cmdQ[2]->clicked();
  EXPECT_EQ(w.host.tallyButtons, QList<int>{2});
  EXPECT_EQ(w.state.tallyRequest.button, 2);
  EXPECT_EQ(w.state.tallyRequest.viewKind, ViewErrors);
  EXPECT_EQ(w.state.tallyRequest.targetChoice, TargetSpecified);
  EXPECT_EQ(w.state.tallyRequest.specifiedUrl, QStringLiteral(" /x* "));
}
