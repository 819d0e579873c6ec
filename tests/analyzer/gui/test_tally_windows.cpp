#include "analyzer/reports/frmSyukei.h"
#include "analyzer/reports/frmSyukeiC.h"
#include "analyzer/reports/frmSyukeiC2.h"
#include "analyzer/reports/url_header_gui.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/output/hard_copy.h"
#include "common/cp932.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "tests/analyzer/gui/tally_gate.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

QStringList row(TallyFrame& t, int r) {
  QStringList cells;
  for (int c = 0; c < t.model()->columnCount(); ++c) cells << t.model()->cellText(r, c);
  return cells;
}

QStringList captions(TallyFrame& t) {
  QStringList out;
  for (int c = 0; c < t.model()->columnCount(); ++c) out << t.model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

QTableView* frozenView(TallyFrame& t) { return t.grid()->findChild<QTableView*>(QStringLiteral("frozenColumns")); }

// The frozen columns cover the grid's viewport from top to bottom, headings included, and
// their rows stand where the grid's do.
void expectFrozenCoversGrid(TallyFrame& t) {
  QTableView* grid = t.grid();
  QTableView* frozen = frozenView(t);
  ASSERT_TRUE(frozen);
  EXPECT_TRUE(frozen->isVisible());
  EXPECT_EQ(frozen->geometry().bottom(), grid->viewport()->geometry().bottom());
  EXPECT_EQ(frozen->viewport()->height(), grid->viewport()->height());
  EXPECT_EQ(frozen->horizontalHeader()->height(), grid->horizontalHeader()->height());
  const int last = grid->model()->rowCount() - 1;
  EXPECT_EQ(frozen->visualRect(grid->model()->index(last, 0)).top(),
            grid->visualRect(grid->model()->index(last, 2)).top());
}

// Opens the window as the main window does and lets its first run come back.
void openAndRun(TallyFrame& t) {
  t.start();
  t.show();
  settle(t);
}

}  // namespace

TEST(TallyWindows, ListWindowButtonsAskForTheirTallyWithTheRequest) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  f->cmbTarget0->setCurrentIndex(TargetSpecified);
  f->cmbTarget1->setEditText(QStringLiteral("*.htm"));
  for (int b : {0, 1, 2, 3}) f->cmdQ[b]->click();
  EXPECT_EQ(w.host.tallyButtons, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(w.state.tallyRequest.targetChoice, TargetSpecified);
  EXPECT_EQ(w.state.tallyRequest.specifiedUrl, QStringLiteral("*.htm"));
  EXPECT_EQ(w.state.curViewKind, ViewAll);
}

TEST(TallyWindows, UrlTallyRunsSortsAndKeepsItsSettings) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(0, TargetSpecified, QStringLiteral("*.htm")));
  {
    frmSyukei t(w.host, w.state);
    QAbstractItemModelTester tester(t.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    openAndRun(t);
    EXPECT_EQ(t.windowTitle(), QStringLiteral("URL集計表"));
    EXPECT_EQ(t.cmbTarget1->currentText(), QStringLiteral("*.htm"));
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.Label1_0->text(), QStringLiteral("全ｱﾄﾞﾚｽ対象　[集計対象URL = 3個]"));
    EXPECT_EQ(t.lbYobi->text(), QStringLiteral("2003/01/05(日)～2003/01/07(火) ： 3日間"));
    EXPECT_EQ(captions(t), (QStringList{"対象URL", "ｱｸｾｽ数"}));
    EXPECT_EQ(row(t, 0), (QStringList{"/Default.htm", "1"}));  // equal counts in URL order

    // The first click on a column sorts it descending, the next ascending; the count stays.
    t.sortByColumn(0);
    EXPECT_EQ(row(t, 0).first(), QStringLiteral("/missing.htm"));
    t.sortByColumn(0);
    EXPECT_EQ(row(t, 0).first(), QStringLiteral("/Default.htm"));
    EXPECT_EQ(t.rowCount(), 3);

    // The target "全URL" counts every URL of the view.
    t.cmbTarget0->setCurrentIndex(TargetAll);
    emit t.cmbTarget0->activated(TargetAll);
    EXPECT_FALSE(t.cmbTarget1->isEnabled());
    t.cmdSh->click();
    settle(t);
    EXPECT_EQ(t.rowCount(), 6);
    // ESC asks a running output to stop; it does not close the window.
    t.cmdSh->setFocus();
    QTest::keyClick(t.cmdSh, Qt::Key_Escape);
    EXPECT_TRUE(w.state.stopRequest);
    EXPECT_TRUE(t.isVisible());
    t.grid()->setColumnWidth(0, 150);
    t.showMaximized();
    t.reject();
  }
  SettingsStore& store = SettingsStore::analyzer();
  EXPECT_EQ(store.number(QStringLiteral("Settings"), QStringLiteral("SWinSize1")), 2);
  EXPECT_EQ(store.number(QStringLiteral("Settings"), QStringLiteral("SubWidth")), 4830);  // kept as it was
  EXPECT_EQ(store.text(QStringLiteral("TargetURL3"), QStringLiteral("URL0")), QStringLiteral("*.htm"));
  EXPECT_TRUE(store.text(QStringLiteral("TargetURL0"), QStringLiteral("URL0")).isEmpty());  // not the list window's
  EXPECT_GT(store.number(QStringLiteral("ColWidth2"), QStringLiteral("colw0")), 0);
}

TEST(TallyWindows, CrossTalliesShowAddressesByUrlAndUrlsByWeekday) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(3));
  {
    frmSyukeiC t(w.host, w.state);
    QAbstractItemModelTester tester(t.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    openAndRun(t);
    EXPECT_EQ(t.Label1_0->text(), QStringLiteral("全ｱﾄﾞﾚｽ対象　[ 6件]"));
    EXPECT_EQ(captions(t).mid(0, 3), (QStringList{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ", "ｱｸｾｽ集計", "/Default.htm"}));
    EXPECT_EQ(row(t, 0).mid(0, 3), (QStringList{"10.1.2.3", "1", "1"}));
    EXPECT_EQ(row(t, 1).mid(0, 3), (QStringList{"192.168.1.5", "1", ""}));
    // The row headings stay in view: a second view over the same model and selection.
    QCoreApplication::processEvents();
    auto* frozen = t.grid()->findChild<QTableView*>(QStringLiteral("frozenColumns"));
    ASSERT_TRUE(frozen);
    EXPECT_EQ(frozen->model(), t.grid()->model());
    EXPECT_EQ(frozen->selectionModel(), t.grid()->selectionModel());
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    t.reject();
  }
  // Three calendar days: the URL by date tally opens with dates; weekdays are named.
  w.state.viewSpan.calendarDays = 3;
  frmSyukeiC2 t(w.host, w.state);
  QAbstractItemModelTester tester(t.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  openAndRun(t);
  EXPECT_EQ(t.cmbDate->currentText(), QStringLiteral("日別集計"));
  EXPECT_EQ(captions(t), (QStringList{"対象URL", "ｱｸｾｽ集計", "2003/01/05", "2003/01/06", "2003/01/07"}));
  t.cmbDate->setCurrentIndex(2);
  emit t.cmbDate->activated(2);
  settle(t);
  EXPECT_EQ(captions(t), (QStringList{"対象URL", "ｱｸｾｽ集計", "日", "月", "火"}));
  t.sortByColumn(2);  // the names come back after a sort
  EXPECT_EQ(captions(t), (QStringList{"対象URL", "ｱｸｾｽ集計", "日", "月", "火"}));
  EXPECT_EQ(t.Label1_0->text(), QStringLiteral("全ｱﾄﾞﾚｽ対象　[ 6件]"));

  // The CSV of the window carries the weekday names in its heading line.
  OutputTarget target;
  target.window = &t;
  target.grid = t.grid();
  const QString path = w.env.path("weekdays.csv");
  w.env.prompter().expectMessage(QStringLiteral("出力完了"), ui::ButtonNo, 24);
  bool written = false;
  RunCsvOutput(target, path, true, [&] { written = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return written; }, 10000));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readLine().startsWith(cp932::encode(QStringLiteral("対象URL,ｱｸｾｽ集計,日,月,火\r\n"))));
  t.reject();
}

TEST(TallyWindows, UserWidthsLastUntilTheNextRunAndAMinimizedCloseKeepsTheSize) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(0));
  SettingsStore& store = SettingsStore::analyzer();
  store.write(QStringLiteral("ColWidth2"), QStringLiteral("colw0"), qint64(3000));
  store.write(QStringLiteral("Settings"), QStringLiteral("SubWidth"), qint64(9000));
  frmSyukei t(w.host, w.state);
  openAndRun(t);
  const double dpi = t.logicalDpiX();
  const int stored = twipsToPixels(3000, dpi);
  EXPECT_EQ(t.grid()->columnWidth(0), stored);
  t.grid()->setColumnWidth(0, stored + 77);  // as the user drags it
  t.sortByColumn(1);
  EXPECT_EQ(t.grid()->columnWidth(0), stored + 77);
  t.Jiko();
  settle(t);
  EXPECT_EQ(t.grid()->columnWidth(0), stored);

  t.showMinimized();
  t.reject();
  EXPECT_EQ(store.number(QStringLiteral("Settings"), QStringLiteral("SWinSize1")), 1);
  EXPECT_EQ(store.number(QStringLiteral("Settings"), QStringLiteral("SubWidth")), 9000);
}

// The first run starts only once the window is shown; while its query is on the worker the
// window is shown and modal, what would start another run is off, and "閉じる" breaks the
// query off: nothing of it arrives later.
TEST(TallyWindows, TheFirstRunGoesOnInTheShownModalWindowAndClosingBreaksItOff) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(0, TargetSpecified, QStringLiteral("*.htm")));
  frmSyukei t(w.host, w.state);
  TallyGate gate;
  t.setOpener([&](db::Database& db, const TallySpec& spec, sys::BackgroundTask::Stop& stop) {
    if (!gate.pass(stop)) return std::unique_ptr<db::RecordSet>();
    return OpenTally(db, spec);
  });
  t.start();
  QCoreApplication::processEvents();
  EXPECT_EQ(gate.entered, 0);
  EXPECT_TRUE(t.busy());
  t.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered == 1; }));
  EXPECT_TRUE(t.isVisible());
  EXPECT_TRUE(t.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), &t);
  EXPECT_TRUE(t.busy());
  for (QWidget* c : std::initializer_list<QWidget*>{t.cmdSh, t.cmdPrn, t.cmbTarget0, t.cmbTarget1, t.grid()})
    EXPECT_FALSE(c->isEnabled());
  EXPECT_TRUE(t.cmdCancel->isEnabled());
  t.Jiko();  // as Enter in the target box would: no second query meanwhile
  EXPECT_EQ(gate.entered, 1);

  t.cmdCancel->click();
  EXPECT_TRUE(gate.sawStop);
  EXPECT_FALSE(t.isVisible());
  EXPECT_FALSE(t.busy());
  QCoreApplication::processEvents();
  EXPECT_EQ(t.model()->columnCount(), 0);
  EXPECT_EQ(t.Label1_0->text(), QString());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // What the window keeps at its close is kept for a broken-off run too.
  EXPECT_EQ(SettingsStore::analyzer().text(QStringLiteral("TargetURL3"), QStringLiteral("URL0")),
            QStringLiteral("*.htm"));
}

// The result comes back to the window in a slot; the status label names the view that was
// counted, whatever the shared view state says by then. The controls come back as they were.
TEST(TallyWindows, AResultArrivesInTheWindowAndNamesTheViewItCounted) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(3));
  frmSyukeiC t(w.host, w.state);
  TallyGate gate;
  t.setOpener([&](db::Database& db, const TallySpec& spec, sys::BackgroundTask::Stop& stop) {
    if (!gate.pass(stop)) return std::unique_ptr<db::RecordSet>();
    return OpenTally(db, spec);
  });
  t.start();
  t.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered == 1; }));
  w.state.curViewKind = ViewErrors;
  gate.release();
  settle(t);
  EXPECT_EQ(t.Label1_0->text(), QStringLiteral("全ｱﾄﾞﾚｽ対象　[ 6件]"));
  EXPECT_EQ(t.rowCount(), 6);
  EXPECT_TRUE(t.cmdSh->isEnabled());
  EXPECT_TRUE(t.cmdPrn->isEnabled());
  EXPECT_FALSE(t.cmbTarget1->isEnabled());  // off before the run: "全URL" has no pattern
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  t.reject();
}

// A query that fails on the worker is reported there and then: Retry runs it again, Ignore
// goes on with no rows.
TEST(TallyWindows, AFailureOnTheWorkerIsReportedAndRetried) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(0));
  frmSyukei t(w.host, w.state);
  int calls = 0;
  t.setOpener([&](db::Database& db, const TallySpec& spec, sys::BackgroundTask::Stop&) {
    if (++calls % 2) throw db::DbError(QStringLiteral("locked"), 5);
    return OpenTally(db, spec);
  });
  w.env.prompter().expectMessage(QStringLiteral("実行時ｴﾗｰが発生しました"), ui::ButtonRetry);
  openAndRun(t);
  EXPECT_TRUE(w.env.prompter().allAnswered());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(t.rowCount(), 6);

  w.env.prompter().expectMessage(QStringLiteral("実行時ｴﾗｰが発生しました"), ui::ButtonIgnore);
  t.cmdSh->click();
  settle(t);
  EXPECT_TRUE(w.env.prompter().allAnswered());
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(t.rowCount(), 0);
  EXPECT_TRUE(t.cmdSh->isEnabled());
  t.reject();
}

// A settings file that cannot be written at the close is told, not passed over.
TEST(TallyWindows, ASettingsFileThatCannotBeWrittenAtTheCloseIsTold) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(0));
  frmSyukei t(w.host, w.state);
  openAndRun(t);
  const QString path = SettingsStore::analyzer().filePath();
  blockSettingsFile(path);
  w.env.prompter().expectMessage(QStringLiteral("保存ｴﾗｰ"), ui::ButtonOk, 30);
  t.cmdCancel->click();
  ASSERT_TRUE(w.env.prompter().allAnswered());
  EXPECT_TRUE(w.env.prompter().asked().last().text.contains(path));
}

// Every change of size reaches the frozen columns: the grid grows, is maximized, restored,
// shrinks; the rows below the old height keep their headings.
TEST(TallyWindows, CrossTabRowHeadingsFollowEveryResizeOfTheGrid) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(3));
  frmSyukeiC t(w.host, w.state);
  openAndRun(t);
  t.grid()->selectRow(t.model()->rowCount() - 1);
  const QSize normal = t.size();
  for (const QSize& size : {QSize(normal.width(), normal.height() * 2),
                            QSize(normal.width() + 300, normal.height() + 40),
                            QSize(normal.width(), 230), normal}) {
    t.resize(size);
    QCoreApplication::processEvents();
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    expectFrozenCoversGrid(t);
  }
  t.showMaximized();
  QTest::qWait(50);
  expectFrozenCoversGrid(t);
  t.showNormal();
  QTest::qWait(50);
  expectFrozenCoversGrid(t);
  t.reject();
}

// Whatever the scroll position, the first scrolled column starts right where the frozen
// ones end: nothing of a column behind them shows beside them and no gap opens. At the
// right end the last column is whole; a column asked for comes out from under them.
TEST(TallyWindows, ScrolledColumnsStartRightAfterTheFrozenOnes) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(3));
  frmSyukeiC t(w.host, w.state);
  openAndRun(t);
  QTableView* grid = t.grid();
  QTableView* frozen = frozenView(t);
  ASSERT_TRUE(frozen);
  const int columns = t.model()->columnCount();
  for (int c = 2; c < columns; ++c) grid->setColumnWidth(c, 90 + 37 * (c % 4));  // widths that leave slivers
  t.resize(600, t.height());
  QCoreApplication::processEvents();
  QScrollBar* bar = grid->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
    bar->setValue(v);
    const int edge = frozen->width();
    EXPECT_EQ(edge, grid->columnWidth(0) + grid->columnWidth(1));
    EXPECT_EQ(grid->columnViewportPosition(grid->columnAt(edge)), edge) << "at step " << v;
  }
  const int last = columns - 1;
  EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());

  grid->scrollTo(t.model()->index(0, 2));
  EXPECT_EQ(grid->columnViewportPosition(2), frozen->width());
  grid->scrollTo(t.model()->index(0, last));
  EXPECT_GE(grid->columnViewportPosition(last), frozen->width());
  EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
  t.reject();
}

// URL headings are as wide as their texts; a narrow one keeps its start and its file name,
// and every one tells the whole URL as its tool tip. The status label names the narrowing
// to successful requests as the list window does.
TEST(TallyWindows, UrlHeadingsShowWhichUrlAndTheLabelNamesTheNarrowing) {
  ViewWorld w;
  w.host.okOnly = true;
  ASSERT_TRUE(w.openForTally(3));
  frmSyukeiC t(w.host, w.state);
  openAndRun(t);
  EXPECT_EQ(t.Label1_0->text(), QStringLiteral("全ｱﾄﾞﾚｽ対象(正常ｱｸｾｽ分)　[ 5件]"));
  auto* header = qobject_cast<UrlHeaderView*>(t.grid()->horizontalHeader());
  ASSERT_TRUE(header);
  const QStringList headings = captions(t);
  const int zip = int(headings.indexOf(QStringLiteral("/data/file.zip")));
  ASSERT_GE(zip, 2);
  for (int c = 2; c < headings.size(); ++c) {
    EXPECT_EQ(header->shownText(c), headings[c]);
    EXPECT_EQ(header->toolTipFor(c), headings[c]);
  }
  EXPECT_TRUE(header->toolTipFor(1).isEmpty());  // the row headings are not URLs

  t.grid()->setColumnWidth(zip, header->fittingWidth(zip, 1000) - 1);  // a pixel short
  const QString shown = header->shownText(zip);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/d")) && shown.endsWith(QStringLiteral("…/file.zip")))
      << shown.toStdString();
  // A heading sized to its text stops at the limit.
  EXPECT_EQ(header->fittingWidth(zip, 40), 40);

  // The tool tip over the heading.
  const QPoint at(header->sectionViewportPosition(zip) + 5, header->height() / 2);
  QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(header->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("/data/file.zip"));
  QToolTip::hideText();
  t.reject();
}

// The bucket box of the URL by time cross tab keeps its own width in a wide window.
TEST(TallyWindows, BucketBoxKeepsItsWidthInAWideWindow) {
  ViewWorld w;
  ASSERT_TRUE(w.openForTally(1));
  frmSyukeiC2 t(w.host, w.state);
  openAndRun(t);
  t.resize(1600, t.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(t.cmbDate->width(), t.cmbDate->sizeHint().width());
  expectFrozenCoversGrid(t);
  t.reject();
}
