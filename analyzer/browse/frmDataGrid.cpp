/*
 * Shows the rows of one log view in a grid and lets the user narrow them by target URL, sort them
 * by a header click, open tallies and output them. A caller constructs the window, calls load to
 * open the current database, then setViewKind and bindQuery. bindQuery hands a record set to
 * LogGridModel and starts a worker count, and rowsKnown carries each growing count into the view's
 * entry in the shared BrowseState, the caption and the status bar. Column widths are kept in twips
 * in the settings store, read at the first layout and written on close, while the last shown
 * column is stretched to the grid's free width and its own width is kept apart.
 */
#include "analyzer/browse/frmDataGrid.h"

#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/panel_flow_gui.h"
#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/list_research.h"
#include "analyzer/browse/list_texts.h"
#include "analyzer/browse/url_history.h"
#include "analyzer/browse/table_reads.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/windowed_grid_gui.h"
#include "analyzer/output/hard_copy.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/grid_look.h"
#include "analyzer/ui/history_combo.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/ui/twips.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/db/dialect.h"
#include "platform/ui/qt_buttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Settings section with one colwN entry per column, N the model's column index; values are twips,
// 0 meaning no remembered width.
const QString kColWidthSection = QStringLiteral("ColWidth");
// Settings section from which the specified-URL history is read at construction and to which it is
// written on close.
const QString kHistorySection = QStringLiteral("TargetURL0");

using ui::button;

}  // namespace

// Builds the control panel over the grid, fills the target selectors and wires every control; no
// database is touched until load is called.
frmDataGrid::frmDataGrid(MainWindowHost& host, BrowseState& state, QWidget* parent)
    : QWidget(parent), host_(host), state_(state) {
  setWindowTitle(QStringLiteral("ログ内容一覧"));

  OptPic = new QWidget(this);
  // The controls wrap onto more lines in a narrow window (tiled side by side, say), so
  // none of them is ever cut off.
  auto* top = new PanelFlowLayout(OptPic);
  top->setContentsMargins(4, 2, 4, 2);
  top->setSpacings(OptPic->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 2);

  Frame1 = new QGroupBox(QStringLiteral("表示内容"), OptPic);
  auto* fl = new QHBoxLayout(Frame1);
  fl->setContentsMargins(6, 0, 6, 2);
  Check1 = new QCheckBox(QStringLiteral("選択情報のみ"), Frame1);
  Check1->setChecked(true);
  fl->addWidget(Check1);
  // Wide enough for the longest view name, so the panel stays put from view to view.
  int frameWidth = 0;
  for (int k = ViewAll; k <= ViewErrors; ++k)
    frameWidth = std::max(frameWidth, Frame1->fontMetrics().horizontalAdvance(FrameCaption(k)));
  // The 24 extra pixels leave room for the group box frame; the size hint wins if the check box
  // needs more.
  Frame1->setFixedWidth(std::max(frameWidth + 24, Frame1->sizeHint().width()));

  cmdQ[0] = button(QStringLiteral("URL集計"), QStringLiteral("対象URLを指定して集計"), OptPic);
  cmdQ[1] = button(QStringLiteral("ｸﾛｽ集計１"), QStringLiteral("対象URLと接続日時とのｸﾛｽ集計"), OptPic);
  cmdQ[2] = button(QStringLiteral("時間帯集計"), QStringLiteral("時間別に集計"), OptPic);
  cmdQ[3] = button(QStringLiteral("ｸﾛｽ集計２"), QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽと対象URLとのｸﾛｽ集計"), OptPic);
  cmdPrn = button(QStringLiteral("出力"), QStringLiteral("画面印刷 ＆ ﾃｷｽﾄ出力"), OptPic);
  cmdCancel = button(QStringLiteral("閉じる"), QStringLiteral("現在のﾌｫｰﾑを閉じる"), OptPic);

  Label1_1 = new QLabel(QStringLiteral("対象URL："), OptPic);
  cmbTarget0 = new QComboBox(OptPic);
  cmdSh = button(QStringLiteral("更　新"), QStringLiteral("現在の対象URLで再検索"), OptPic);
  Label1_2 = new QLabel(QStringLiteral("指定URL："), OptPic);
  cmbTarget1 = new QComboBox(OptPic);
  cmbTarget1->setEditable(true);
  cmbTarget1->setInsertPolicy(QComboBox::NoInsert);
  // 200 pixels while there is room; alone on its line in a narrow window, less.
  cmbTarget1->setMinimumWidth(120);

  top->add(Frame1, PanelFlowLayout::Side);
  for (QPushButton* b : cmdQ) top->add(b);
  top->add(cmdPrn);
  top->add(cmdCancel);
  // The target controls start a second line, and each label stays on the same line as the control
  // after it.
  top->add(Label1_1, PanelFlowLayout::NewLine | PanelFlowLayout::KeepWithNext);
  top->add(cmbTarget0);
  top->add(cmdSh);
  top->add(Label1_2, PanelFlowLayout::KeepWithNext);
  top->add(cmbTarget1, PanelFlowLayout::Expand, 200);

  grdDataGrid = new QTableView(this);
  model_ = new LogGridModel(this);
  grdDataGrid->setModel(model_);
  ui::setUpReadOnlyGrid(*grdDataGrid);
  grdDataGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grdDataGrid->horizontalHeader()->setSortIndicatorShown(false);
  grdDataGrid->horizontalHeader()->setDefaultSectionSize(120);
  // The layout holds rows_, not the table view itself; the table view is placed through
  // WindowedGrid.
  rows_ = new WindowedGrid(grdDataGrid, model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(OptPic);
  layout->addWidget(rows_, 1);

  // Load: the selectors and the history.
  cmbTarget0->addItems(TargetUrlChoices());
  // The selector opens on all URLs, so the specified-URL box stays disabled until targetChosen
  // sees TargetSpecified.
  cmbTarget0->setCurrentIndex(TargetAll);
  cmbTarget1->addItems(ReadUrlHistory(SettingsStore::analyzer(), kHistorySection));
  // No history entry is preselected: the box opens empty.
  cmbTarget1->setCurrentIndex(-1);
  cmbTarget1->setEditText(QString());
  cmbTarget1->setToolTip(TargetUrlTip());
  Label1_2->setEnabled(false);
  cmbTarget1->setEnabled(false);

  connect(Check1, &QCheckBox::toggled, this, [this] { GridResize(); });
  // Each of the four tally buttons passes its own index, 0 to 3, which becomes
  // TallyRequestInfo.button.
  for (int i = 0; i < 4; ++i) connect(cmdQ[i], &QPushButton::clicked, this, [this, i] { tallyClicked(i); });
  connect(cmdPrn, &QPushButton::clicked, this, &frmDataGrid::output);
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    // Inside an MDI area the sub window is closed, so its frame goes too and closeEvent still
    // runs; standing alone the widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
  // activated fires only on a user choice, not on setCurrentIndex, so filling the selectors does
  // not arm Enter.
  connect(cmbTarget0, &QComboBox::activated, this, &frmDataGrid::targetChosen);
  connect(cmbTarget1, &QComboBox::activated, this, [this] { defaultArmed_ = true; });
  connect(cmdSh, &QPushButton::clicked, this, &frmDataGrid::research);
  connect(grdDataGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmDataGrid::sortByColumn);
  connect(grdDataGrid->horizontalHeader(), &QHeaderView::sectionResized, this, &frmDataGrid::columnResized);
  // The last column takes whatever width the grid has left, also after the grid's size
  // changes. (A double click on a heading's edge fits a column: QTableView does that.)
  grdDataGrid->viewport()->installEventFilter(this);
  connect(model_, &LogGridModel::rowsKnown, this, &frmDataGrid::rowsKnown);
  // New rows come in their query's own order until a header click sorts them again.
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { grdDataGrid->horizontalHeader()->setSortIndicatorShown(false); });
  connect(model_, &LogGridModel::loadingFinished, this, &frmDataGrid::finished);
  // Only a message is shown; the window stays open.
  connect(model_, &LogGridModel::loadingFailed, this, [this](const QString& text) {
    ShowMsg(windowTitle(), QStringLiteral("ｴﾗｰ:0 ") + text, ui::MsgStopOk);
  });
  if (QMdiArea* area = host_.mdiArea())
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      // Reactivating this list puts its period, counts and view label back into the status bar,
      // which another window may have replaced; a window already closing is skipped.
      if (w && w->widget() == this && !closed_) lbDispUp();
    });

  // The filter takes Enter for the selectors and ESC and scroll keys for the rest; the editable
  // box's line edit receives keys itself, so it is filtered too.
  for (QWidget* w : std::initializer_list<QWidget*>{grdDataGrid, Check1, cmbTarget0, cmbTarget1, cmdSh,
                                                    cmdCancel, cmdPrn, cmdQ[0], cmdQ[1], cmdQ[2], cmdQ[3]})
    w->installEventFilter(this);
  if (cmbTarget1->lineEdit()) cmbTarget1->lineEdit()->installEventFilter(this);
}

frmDataGrid::~frmDataGrid() {
  // The worker posts its result back to this object, so it is stopped before the model and the
  // database are released.
  countTask_.reset();  // a count still running is broken off
  model_->clear();
  if (db_) db_->close();
}

bool frmDataGrid::load() {
  try {
    db_ = CurrentData(host_.session()).openForReading();
    db_->tableNames();  // a server's layout is read once, here, not by the first query
    // On a DbError db_ stays empty, so bindQuery later returns false without running anything.
    model_->setInterrupter(db_->interrupter());
  } catch (const db::DbError& e) {
    ShowMsg(windowTitle(), QStringLiteral("Error:") + QString::number(e.code()) + u' ' + e.text(), ui::MsgOk);
    return false;
  }
  return true;
}

void frmDataGrid::reportDbError(const QString& prefix, const QString& text, int code) {
  ShowMsg(windowTitle(), prefix + QString::number(code) + u' ' + text, ui::MsgOk);
}

bool frmDataGrid::bindQuery(const QString& query) {
  // No connection, after a failed load or a close, means nothing runs.
  if (!db_) return false;
  std::unique_ptr<db::RecordSet> rs;
  try {
    rs = db_->openRecordSet(query, db::RecordSetKind::Dynaset);
  } catch (const db::DbError& e) {
    reportDbError(QStringLiteral("ｴﾗｰ:"), e.text(), e.code());
    return false;
  }
  // query_ changes only once the record set opened, so after a failed sort the next sort still
  // builds on the last good query.
  query_ = query;
  model_->setRecordSet(std::move(rs));
  startCount(query);
  return true;
}

void frmDataGrid::startCount(const QString& query) {
  // Any running count ends first; countRun_ numbers each count, so a result already posted for an
  // earlier query is dropped in the queued lambda.
  countTask_.reset();
  counted_ = -1;
  const int run = ++countRun_;
  if (model_->isComplete() || model_->isRemote()) return;  // a server's rows count themselves
  const DataSource source = CurrentData(host_.session());
  // The source and the count function are copied into the worker's capture, which reads neither
  // the session nor the model.
  const auto count = tableReads().count;
  countTask_ = std::make_unique<sys::BackgroundTask>([=, this](sys::BackgroundTask::Stop& stop) {
    qint64 n = -1;
    try {
      n = count(source, query, stop);
    } catch (const db::DbError&) {
      return;  // the keys give the count all the same, only later
    }
    if (stop.requested()) return;
    // The result is handled on the GUI thread: dropped if another count started since or all keys
    // have arrived, else stored in counted_ and shown at once through rowsKnown.
    QMetaObject::invokeMethod(
        this,
        [this, n, run] {
          if (run != countRun_ || model_->isComplete()) return;
          counted_ = n;
          rowsKnown(model_->knownRows());
        },
        Qt::QueuedConnection);
  });
}

void frmDataGrid::completeCount() { model_->completeNow(); }

void frmDataGrid::setViewKind(int kind, bool okOnly) {
  kind_ = kind;
  caption_ = ViewCaption(kind, okOnly);
  setWindowTitle(caption_);
  Frame1->setTitle(FrameCaption(kind));
}

// Refreshes the view label and row count from the view's query entry and returns the view kind;
// with no view set both are left untouched and ViewNone comes back.
int frmDataGrid::GetQdat() {
  if (kind_ == ViewNone) return ViewNone;
  viewLabel_ = ViewLabel(kind_, host_.normalAccessOnly());
  rowCount_ = state_.viewQuery[kind_].rowCount;
  return kind_;
}

bool frmDataGrid::isMinimizedWindow() const {
  const QWidget* w = parentWidget() ? parentWidget() : this;
  return w->isMinimized();
}

double frmDataGrid::dpi() const { return logicalDpiX(); }

// Decides which columns show and how wide, then refreshes caption and status bar; while the window
// is minimized only the caption, status and focus steps run.
void frmDataGrid::GridResize() {
  state_.curViewKind = GetQdat();
  if (!isMinimizedWindow()) {
    const bool firstLayout = !colwRead_;
    if (firstLayout) ReadColw();
    const int k = kind();
    // The stretched column first gets its own width back, so remembered widths and measuring start
    // from real widths.
    unfillLastColumn();
    // applyingWidths_ keeps columnResized from storing these widths as if the user had dragged
    // them.
    applyingWidths_ = true;
    for (int i = 0; i < model_->columnCount(); ++i) applyColumn(i, k);
    // Columns without a remembered width start wide enough for the rows in view, so a
    // date-time is not cut off; the grid only measures the rows it shows.
    if (firstLayout) {
      // Example: a column with no stored width whose header and first 50 rows need 650 pixels gets
      // 400; one needing 90 gets 90.
      const int widest = 400;
      for (int i = 0; i < model_->columnCount(); ++i) {
        if (grdDataGrid->isColumnHidden(i) || (i < int(colw_.size()) && colw_[i] > 0)) continue;
        grdDataGrid->setColumnWidth(i, std::min(widest, contentWidth(i)));
      }
    }
    applyingWidths_ = false;
    fillLastColumn();
  }
  lbDispUp();
  grdDataGrid->setFocus();
}

// Walks visual positions from the right, so a column moved by the user counts where it shows, and
// its model index is returned.
int frmDataGrid::lastShownColumn() const {
  const QHeaderView* h = grdDataGrid->horizontalHeader();
  for (int v = h->count() - 1; v >= 0; --v)
    if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v);
  return -1;
}

void frmDataGrid::unfillLastColumn() {
  // After the model got fewer columns filled_ may lie past the header's count; then only the mark
  // is dropped.
  if (filled_ < 0) return;
  QScopedValueRollback<bool> applying(applyingWidths_, true);
  if (filled_ < grdDataGrid->horizontalHeader()->count()) grdDataGrid->setColumnWidth(filled_, fillBase_);
  filled_ = -1;
}

void frmDataGrid::fillLastColumn() {
  fillQueued_ = false;
  // When the last shown column changes, the old one gets its own width back and the new one's
  // current width becomes fillBase_; the width then comes from FilledLastWidth with that base, the
  // other shown columns' total and the viewport width.
  const int last = lastShownColumn();
  if (last != filled_) {
    unfillLastColumn();
    if (last < 0) return;
    filled_ = last;
    fillBase_ = grdDataGrid->columnWidth(last);
  }
  if (last < 0) return;
  const QHeaderView* h = grdDataGrid->horizontalHeader();
  int others = 0;
  for (int c = 0; c < h->count(); ++c)
    if (c != last && !h->isSectionHidden(c)) others += h->sectionSize(c);
  const int width = FilledLastWidth(fillBase_, others, grdDataGrid->viewport()->width());
  // An unchanged width is not set again, so no extra sectionResized is raised.
  if (width == grdDataGrid->columnWidth(last)) return;
  QScopedValueRollback<bool> applying(applyingWidths_, true);
  grdDataGrid->setColumnWidth(last, width);
}

// Many drag steps give one fill, run after control returns to the event loop.
void frmDataGrid::queueFill() {
  if (fillQueued_) return;
  fillQueued_ = true;
  QMetaObject::invokeMethod(this, &frmDataGrid::fillLastColumn, Qt::QueuedConnection);
}

// Header text plus padding, widened by each of at most the first 50 loaded rows; the padding is
// both focus frame margins and 12 pixels.
int frmDataGrid::contentWidth(int column) const {
  const QFontMetrics cells = grdDataGrid->fontMetrics();
  const QFontMetrics header = grdDataGrid->horizontalHeader()->fontMetrics();
  const int pad = 2 * grdDataGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdDataGrid) + 12;
  int w = header.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString()) + pad;
  const int rows = std::min(model_->rowCount(), 50);
  for (int r = 0; r < rows; ++r)
    w = std::max(w, cells.horizontalAdvance(model_->index(r, column).data().toString()) + pad);
  return w;
}

void frmDataGrid::applyColumn(int column, int k) {
  // Visibility comes from the check box, BrowseState's field flags and the view; a remembered
  // width applies only to a shown column with a nonzero entry.
  const bool shown = ColumnShown(Check1->isChecked(), state_.fieldFlags, k, column);
  grdDataGrid->setColumnHidden(column, !shown);
  if (shown && column < int(colw_.size()) && colw_[column] > 0)
    grdDataGrid->setColumnWidth(column, twipsToPixels(colw_[column], dpi()));
}

void frmDataGrid::lbDispUp() {
  // Status pane 1 carries the log period, the total record count, this view's row count and its
  // label.
  setWindowTitle(CaptionWithCount(caption_, rowCount_));
  const Session& s = host_.session();
  host_.setStatusText(1, ListStatusText(PeriodLabel(s.periodFirst, s.periodLast), s.recordCount,
                                        rowCount_, viewLabel_));
}

void frmDataGrid::ReadColw() {
  const int n = model_->columnCount();
  // sortDir_ is sized here as well, so header clicks have a direction per column once the first
  // layout has run.
  colw_.assign(n, 0);
  sortDir_.assign(n, 0);
  SettingsStore& st = SettingsStore::analyzer();
  for (int i = 0; i < n; ++i)
    colw_[i] = int(st.number(kColWidthSection, QStringLiteral("colw") + QString::number(i)));
  colwRead_ = true;
}

void frmDataGrid::SaveColw() {
  if (!colwRead_) return;  // never laid out: the stored widths are still the right ones
  SettingsStore& st = SettingsStore::analyzer();
  for (int i = 0; i < int(colw_.size()); ++i) {
    // Hidden columns, and entries past the model's columns, keep their remembered width instead of
    // the grid's.
    const bool shown = i < model_->columnCount() && !grdDataGrid->isColumnHidden(i);
    // The last column is kept at its own width, not at the width it fills.
    const int px = i == filled_ ? fillBase_ : grdDataGrid->columnWidth(i);
    const int w = shown ? pixelsToTwips(px, dpi()) : colw_[i];
    st.write(kColWidthSection, QStringLiteral("colw") + QString::number(i), qint64(w));
  }
}

void frmDataGrid::columnResized(int column, int /*oldSize*/, int newSize) {
  // Widths set by the code itself, and reports of zero or less, are not remembered.
  if (applyingWidths_ || newSize <= 0) return;
  // A drag before the first layout still finds the remembered widths in place.
  if (!colwRead_) ReadColw();
  if (column < 0 || column >= int(colw_.size())) return;
  // The visibility rule again, without undoing the width the user just gave.
  const bool shown = ColumnShown(Check1->isChecked(), state_.fieldFlags, kind(), column);
  if (!shown) {
    applyingWidths_ = true;
    grdDataGrid->setColumnHidden(column, true);
    applyingWidths_ = false;
    return;
  }
  colw_[column] = pixelsToTwips(newSize, dpi());
  if (column == filled_) {
    // Its own width changes; filling the grid again waits until the drag has moved on.
    fillBase_ = newSize;
    queueFill();
  } else {
    // Another column's new width changes the free width, so the last column is refilled straight
    // away.
    fillLastColumn();
  }
}

QStringList frmDataGrid::urlHistory() const { return ui::comboHistory(*cmbTarget1); }

void frmDataGrid::cmbChk(const QString& entry) {
  QStringList h = urlHistory();
  // CmbChk updates the list with the entry and reports a change; only then is the box refilled.
  if (CmbChk(h, entry)) ui::showComboHistory(*cmbTarget1, h);
}

void frmDataGrid::targetChosen(int index) {
  // The specified-URL label and box are enabled only for TargetSpecified; any choice arms Enter to
  // re-search.
  ui::showSpecifiedUrlBox(*Label1_2, *cmbTarget1, index == TargetSpecified, true);
  defaultArmed_ = true;
}

void frmDataGrid::research() {
  ui::BusyPointer wait;
  const int k = GetQdat();
  state_.curViewKind = k;
  if (k == 0) return;
  const Preferences& p = host_.session().prefs;
  const TargetUrlCondition target =
      BuildTargetUrlCondition(cmbTarget0->currentIndex(), cmbTarget1->currentText(), p.defaultDocs, p.homePageExts);
  // A URL given for TargetSpecified goes into the history before the query runs.
  if (target.historyEntry) cmbChk(*target.historyEntry);
  // The view's stored query runs again with the target condition; its row count is refreshed by
  // rowsKnown as keys arrive.
  const QString query = ResearchQueryText(state_.viewQuery[k], target.condition);

  // RunResearch's outcome picks one of three ends: close the window, keep the present rows, or lay
  // out the new rows.
  const ResearchEnd end = RunResearch([&] {
    // Thrown as a DbError, so RunResearch handles a missing connection like any other database
    // failure.
    if (!db_) throw db::DbError(QStringLiteral("データベースに接続していません。"));
    auto rs = db_->openRecordSet(query, db::RecordSetKind::Dynaset);
    query_ = query;
    model_->setRecordSet(std::move(rs));
    startCount(query);
  });
  if (end == ResearchEnd::CloseWindow) {
    // The close is queued, so research and RunResearch return before the window goes.
    QMetaObject::invokeMethod(cmdCancel, &QPushButton::click, Qt::QueuedConnection);
    return;
  }
  if (end == ResearchEnd::KeepRows) return;
  GridResize();
}

void frmDataGrid::sortByColumn(int column) {
  const QString field = model_->fieldName(column);
  if (field.isEmpty()) return;
  // The database does the sorting: SortClause picks this column's clause from sortDir_, and the
  // clause is added to query_ before the whole query is bound again.
  const QString clause = SortClause(sortDir_, column, field, true);
  {
    ui::BusyPointer wait;
    const QString query = db::dialect::withOrderBy(query_, clause);
    if (!bindQuery(query)) return;  // the "ｴﾗｰ:" box has been shown
  }
  QHeaderView* header = grdDataGrid->horizontalHeader();
  // The arrow follows the clause text: one ending in desc, in any letter case, shows descending.
  header->setSortIndicator(column, clause.endsWith(QStringLiteral("desc"), Qt::CaseInsensitive) ? Qt::DescendingOrder
                                                                                               : Qt::AscendingOrder);
  header->setSortIndicatorShown(true);
  // Rebinding resets the model, so visibility and widths are applied again.
  GridResize();
}

void frmDataGrid::rowsKnown(qint64 rows) {
  const int k = kind();
  if (k == 0) return;
  // The worker's count is the whole count while the keys are still arriving.
  if (model_->isComplete())
    counted_ = -1;
  else if (counted_ > rows)
    rows = counted_;
  // ViewQueryEntry holds 32 bits, so the count is clamped: 3,000,000,000 rows is stored as
  // 2,147,483,647.
  state_.viewQuery[k].rowCount = std::int32_t(std::min<qint64>(rows, INT32_MAX));
  rowCount_ = state_.viewQuery[k].rowCount;
  setWindowTitle(CaptionWithCount(caption_, rowCount_));
  // The current window, not only the active one: right after an import the main window
  // may not be the active window yet, and the caption would run ahead of the status bar.
  QMdiArea* area = host_.mdiArea();
  if (area && area->currentSubWindow() && area->currentSubWindow()->widget() == this) lbDispUp();
}

void frmDataGrid::finished(qint64 rows) {
  // The final count reaches state and caption before countFinished is emitted.
  rowsKnown(rows);
  emit countFinished(rows);
}

TallyRequestInfo frmDataGrid::viewRequest() {
  // button stays -1 here; tallyClicked sets it.
  TallyRequestInfo t;
  t.viewKind = GetQdat();
  t.targetChoice = cmbTarget0->currentIndex();
  t.specifiedUrl = t.targetChoice == TargetSpecified ? cmbTarget1->currentText() : QString();
  return t;
}

void frmDataGrid::tallyClicked(int button) {
  TallyRequestInfo& t = state_.tallyRequest;
  t = viewRequest();
  t.button = button;
  state_.curViewKind = t.viewKind;
  // Buttons 0 to 3 open a tally window; 4, from output, only records the request.
  if (button >= 0 && button <= 3) host_.openTallyWindow(button);
}

void frmDataGrid::output() {
  // The output command leaves its request in BrowseState as button 4 before the output runs.
  tallyClicked(4);
  OutputTarget t;
  t.window = this;
  t.grid = grdDataGrid;
  t.whiten = {cmdQ[0], cmdQ[1], cmdQ[2], cmdQ[3], cmdPrn, cmdCancel, Frame1, Check1, OptPic};
  t.lock = {OptPic};
  t.maximizeStep = true;
  t.eraseBack = host_.session().prefs.prnBackC != 0;
  t.csvDir = &host_.session().prefs.csvPath;
  t.stopRequest = &state_.stopRequest;
  // Every row key is collected before the CSV is written, so the file covers all rows, not only
  // those loaded.
  t.beforeCsv = [this] { model_->completeNow(); };
  t.csvRows = [this](const QList<int>& columns) {
    return model_->recordSet() ? model_->recordSet()->textRows(columns) : nullptr;
  };
  RunOutputCommand(t);
}

int frmDataGrid::rowsInView() const {
  // Whole rows that fit in the viewport; 0 when the row height is 0, so there is no division by
  // zero.
  const int h = grdDataGrid->verticalHeader()->defaultSectionSize();
  return h > 0 ? grdDataGrid->viewport()->height() / h : 0;
}

bool frmDataGrid::handleKey(int key) {
  if (key == Qt::Key_Escape) {
    // ESC only raises the stop flag that long work such as output reads; returning false lets the
    // key go on.
    state_.stopRequest = true;
    return false;
  }
  if (!grdDataGrid->hasFocus()) return false;
  // GridKeyScroll maps a key to a row step for a page of rowsInView rows; no step means it is not
  // a scroll key.
  const auto rows = GridKeyScroll(key, rowsInView());
  if (!rows) return false;
  rows_->scrollBy(*rows);
  return true;  // swallowed: the current cell stays where it is
}

bool frmDataGrid::eventFilter(QObject* watched, QEvent* event) {
  // Every viewport resize refits the last column; the event still goes on.
  if (watched == grdDataGrid->viewport() && event->type() == QEvent::Resize) fillLastColumn();
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // Enter re-searches only from a selector and only after a choice was made in one; otherwise
    // the key falls to handleKey.
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && defaultArmed_ &&
        (watched == cmbTarget0 || watched == cmbTarget1 || watched == cmbTarget1->lineEdit())) {
      research();
      return true;
    }
    if (handleKey(ke->key())) return true;
  }
  return QWidget::eventFilter(watched, event);
}


void frmDataGrid::closeEvent(QCloseEvent* event) {
  // A second close, from the sub window and the widget both closing for instance, is accepted
  // without repeating the work.
  if (closed_) {
    event->accept();
    return;
  }
  closed_ = true;
  bool othersOpen = false;
  if (QMdiArea* area = host_.mdiArea()) {
    // Other windows count as open unless they are list windows already closing; only when none is
    // left is the status bar reset.
    for (QMdiSubWindow* w : area->subWindowList()) {
      if (w->widget() == this || !w->widget()) continue;
      if (qobject_cast<frmDataGrid*>(w->widget()) && static_cast<frmDataGrid*>(w->widget())->isClosed()) continue;
      othersOpen = true;
    }
  }
  if (!othersOpen) host_.setStatusText(1, QStringLiteral("ｽﾃｰﾀｽ"));
  // Widths are saved before the model is cleared, while the header still has its columns.
  SaveColw();
  countTask_.reset();  // a count still running is broken off
  // closing goes out before the model and the database are released.
  emit closing();
  model_->clear();
  if (db_) {
    db_->close();
    db_.reset();
  }
  WriteUrlHistory(SettingsStore::analyzer(), kHistorySection, urlHistory());
  event->accept();
}
