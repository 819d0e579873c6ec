/*
 * Runs one tally query over the current view in a modal dialog and shows the result in a read-only
 * grid. start() restores the target URL choice, the period label and the stored size. The first
 * showEvent then queues Jiko, which builds a TallySpec from the view and target conditions.
 * runQuery opens the database and runs OpenTally as a background task, whose end returns through
 * queryDone to showResult. Each run step goes through steps_, which decides to retry, end or go on
 * after a failure. Column widths are kept in twips and written back by saveOnClose from done().
 */
#include "analyzer/reports/tally_frame_gui.h"

#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/windowed_grid_gui.h"
#include "analyzer/output/hard_copy.h"
#include "analyzer/reports/frozen_grid_gui.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"
#include "analyzer/reports/url_header_gui.h"
#include "analyzer/store/data_source.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/grid_look.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "platform/ui/qt_buttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using ui::button;

// The row headings of a cross tab: the client address or URL and its total.
constexpr int kRowHeadings = 2;
// The widest a URL heading starts, in characters of the grid's font.
constexpr int kUrlHeadingChars = 32;

}  // namespace

// keys_, from TallyKeys(report), names the settings entries this report reads and writes.
TallyFrame::TallyFrame(TallyReport report, MainWindowHost& host, BrowseState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      report_(report),
      keys_(TallyKeys(report)),
      host_(host),
      state_(state) {
  setWindowTitle(TallyWindowCaption(report));
  // Nothing else of the program may act while the window is open: its runs read the
  // shared view state.
  setModal(true);
  setSizeGripEnabled(true);

  Picture1 = new QWidget(this);
  panel_ = new QGridLayout(Picture1);
  panel_->setContentsMargins(6, 4, 6, 4);
  lbYobi = new QLabel(Picture1);
  lbYobi->setAlignment(Qt::AlignCenter);
  lbYobi->setFrameShape(QFrame::Box);
  lbYobi->setAutoFillBackground(true);
  QPalette white = lbYobi->palette();
  white.setColor(QPalette::Window, Qt::white);
  lbYobi->setPalette(white);
  Label1_0 = new QLabel(Picture1);
  Label1_1 = new QLabel(QStringLiteral("対象URL："), Picture1);
  cmbTarget0 = new QComboBox(Picture1);
  cmdSh = button(QStringLiteral("再実行"), QStringLiteral("現在の対象URLで再検索"), Picture1);
  cmdPrn = button(QStringLiteral("出力"), QStringLiteral("画面印刷 ＆ ﾃｷｽﾄ出力"), Picture1);
  Label1_2 = new QLabel(QStringLiteral("指定URL："), Picture1);
  cmbTarget1 = new QComboBox(Picture1);
  cmbTarget1->setEditable(true);
  cmbTarget1->setInsertPolicy(QComboBox::NoInsert);
  cmbTarget1->setMinimumWidth(200);
  cmdCancel = button(QStringLiteral("閉じる"), QStringLiteral("現在のﾌｫｰﾑを閉じる"), Picture1);
  target_ = std::make_unique<TargetUrlSelector>(*Label1_2, *cmbTarget0, *cmbTarget1, keys_.history);

  panel_->addWidget(lbYobi, 0, 0, 1, 2);
  panel_->addWidget(Label1_0, 0, 2, 1, 4);
  panel_->addWidget(Label1_1, 1, 0);
  panel_->addWidget(cmbTarget0, 1, 1);
  panel_->addWidget(cmdSh, 1, 2);
  panel_->addWidget(cmdPrn, 1, 3);
  panel_->addWidget(cmdCancel, 1, 4);
  panel_->addWidget(Label1_2, 2, 0);
  panel_->addWidget(cmbTarget1, 2, 1, 1, 4);
  panel_->setColumnStretch(5, 1);

  // A cross tab may run to thousands of columns: its row headings stay in view.
  DBGrid1 = report == TallyReport::Url ? new QTableView(this) : new FrozenGrid(kRowHeadings, this);
  // Only the client-by-URL cross tab gets UrlHeaderView, whose fittingWidth GridResize uses for
  // the URL columns.
  if (report == TallyReport::ClientUrl) {
    urlHeader_ = new UrlHeaderView(kRowHeadings, DBGrid1);
    DBGrid1->setHorizontalHeader(urlHeader_);
  }
  model_ = new LogGridModel(this);
  DBGrid1->setModel(model_);
  ui::setUpReadOnlyGrid(*DBGrid1);
  // A URL tally may run to millions of rows: the grid holds a window of them.
  auto* rows = new WindowedGrid(DBGrid1, model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Picture1);
  layout->addWidget(rows, 1);

  connect(cmbTarget0, &QComboBox::activated, this, &TallyFrame::targetChosen);
  // Return and Enter start a run only after a choice in either box; start() disarms them again.
  connect(cmbTarget1, &QComboBox::activated, this, [this] { defaultArmed_ = true; });
  connect(cmdSh, &QPushButton::clicked, this, &TallyFrame::Jiko);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdPrn, &QPushButton::clicked, this, &TallyFrame::output);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TallyFrame::sortByColumn);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TallyFrame::columnResized);
  // Filters on the boxes, the grid and the editable line catch Return and Esc before those widgets
  // handle them.
  for (QWidget* w : std::initializer_list<QWidget*>{cmbTarget0, cmbTarget1, DBGrid1}) w->installEventFilter(this);
  if (cmbTarget1->lineEdit()) cmbTarget1->lineEdit()->installEventFilter(this);
  // busy_.set switches these widgets while a query runs.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdSh, cmdPrn, cmbTarget0, cmbTarget1, DBGrid1}) busy_.add(w);

  // The background task takes a copy of opener_, so it never reads this.
  opener_ = [](db::Database& db, const TallySpec& spec, sys::BackgroundTask::Stop& stop) {
    // Closing the window interrupts the query.
    const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, db.interrupter());
    return OpenTally(db, spec);
  };
}

// The fetch is stopped before db_ closes, because the running task holds a raw pointer to *db_.
TallyFrame::~TallyFrame() {
  fetch_.stop();
  busy_.set(false);
  model_->clear();
  if (db_) db_->close();
}

double TallyFrame::dpi() const { return logicalDpiX(); }

void TallyFrame::start() {
  shown_ = false;
  SettingsStore& store = SettingsStore::analyzer();
  target_->open(store, state_.tallyRequest);
  defaultArmed_ = false;
  lbYobi->setText(TallyPeriodLabel(state_.viewSpan));
  lbYobi->setMinimumWidth(lbYobi->fontMetrics().horizontalAdvance(lbYobi->text()) + 16);

  // Sizes are stored in twips and converted at this window's DPI. The width never falls below what
  // the layout needs, and the height is at least 200 pixels.
  const int w = twipsToPixels(double(store.number(QStringLiteral("Settings"), keys_.width)), dpi());
  const int h = twipsToPixels(double(store.number(QStringLiteral("Settings"), keys_.height)), dpi());
  resize(std::max(w, minimumSizeHint().width()), std::max(h, 200));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // 2 is the maximized state that saveOnClose writes.
  if (store.number(QStringLiteral("Settings"), keys_.state) == 2) setWindowState(Qt::WindowMaximized);
  firstRunPending_ = true;
}

void TallyFrame::targetChosen(int index) {
  target_->chosen(index, shown_);
  defaultArmed_ = true;
}

// Returning while a fetch is busy or after close keeps a repeated Return or a late timer from
// starting a second run.
void TallyFrame::Jiko() {
  if (fetch_.busy() || closed_) return;
  firstRunPending_ = false;
  Session& session = host_.session();
  TallySpec spec;
  // The view is taken once: the status label names the view that was counted.
  const int kind = state_.curViewKind;
  if (!steps_([&] {
        const QString target = target_->condition(session.prefs);
        // A view kind outside ViewAll to ViewErrors counts with no view condition.
        const QString view = kind >= ViewAll && kind <= ViewErrors ? state_.viewQuery[kind].condition : QString();
        spec = {report_, TallyWhere(view, target), bucket()};
        query_ = TallyQueryText(spec);
      }))
    return;
  // Makes the next GridResize measure widths again for the new columns.
  widthsReady_ = false;
  rows_ = 0;
  runQuery(spec, kind);
}

void TallyFrame::runQuery(const TallySpec& spec, int viewKind) {
  bool opened = false;
  if (!steps_([&] {
        model_->clear();
        if (!db_) db_ = CurrentData(host_.session()).openForReading();
        opened = true;
      }))
    return;
  if (!opened) {  // passed over: the run goes on without a result, as after a failed query
    showResult(viewKind);
    return;
  }
  // Over a large table the tally takes a while: the window answers meanwhile.
  busy_.set(true);
  // Shared between the work lambda, which fills it, and the completion lambda, which moves it out.
  auto result = std::make_shared<std::unique_ptr<db::RecordSet>>();
  db::Database* db = db_.get();
  fetch_.start([db, spec, result, open = opener_](sys::BackgroundTask::Stop& stop) { *result = open(*db, spec, stop); },
               [this, spec, viewKind, result](std::exception_ptr error) {
                 queryDone(spec, viewKind, error, std::move(*result));
               });
}

// Retry reruns the same spec and view kind, End stops without showing anything, and Next shows
// whatever the model holds, which runQuery cleared.
void TallyFrame::queryDone(const TallySpec& spec, int viewKind, std::exception_ptr error,
                           std::unique_ptr<db::RecordSet> rs) {
  busy_.set(false);
  if (error) {
    switch (steps_.failed(error)) {
      case TallySteps::After::Retry: runQuery(spec, viewKind); return;
      case TallySteps::After::End: return;
      case TallySteps::After::Next: break;
    }
  } else {
    model_->setRecordSet(std::move(rs));
    // A new result arrives in query order, so any earlier sort indicator would mislead.
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
  }
  showResult(viewKind);
}

// completeNow makes knownRows the full row count, not just the window the grid holds.
void TallyFrame::showResult(int viewKind) {
  if (!steps_([&] {
        ui::BusyPointer busy;
        model_->completeNow();
        rows_ = model_->knownRows();
      }))
    return;
  if (!steps_([&] { GridResize(); })) return;
  steps_([&] {
    Label1_0->setText(TallyViewText(viewKind, host_.session().prefs.specifiedAddress, host_.normalAccessOnly()) +
                      TallyCountText(report_, rows_));
  });
}

// Captions need only the report and the bucket, so the condition is left empty.
void TallyFrame::applyCaptions() {
  if (db::RecordSet* rs = model_->recordSet()) model_->setCaptions(TallyCaptions(*rs, {report_, QString(), bucket()}));
}

// Skipped while minimized. applyingWidths_ keeps columnResized from recording the widths set here.
void TallyFrame::GridResize() {
  if (!isMinimized()) {
    const int n = model_->columnCount();
    applyCaptions();
    applyingWidths_ = true;
    if (!widthsReady_) {
      widths_.assign(std::size_t(n), 0);
      directions_.assign(std::size_t(n), 0);
      // The row headings start as wide as their texts (at most 400 pixels), URL headings
      // as wide as theirs up to a limit; a stored width, where the window keeps them, wins.
      for (int i = 0; i < std::min(n, 2); ++i) {
        DBGrid1->resizeColumnToContents(i);
        DBGrid1->setColumnWidth(i, std::min(DBGrid1->columnWidth(i), 400));
      }
      if (urlHeader_) {
        const int limit = DBGrid1->fontMetrics().averageCharWidth() * kUrlHeadingChars;
        for (int i = kRowHeadings; i < n; ++i)
          DBGrid1->setColumnWidth(i, std::max(urlHeader_->fittingWidth(i, limit), DBGrid1->columnWidth(i)));
      }
      // Stored widths replace the measured ones; an entry that reads as 0 or less keeps the
      // measured width, because only positive entries are applied below.
      if (!keys_.columnWidths.isEmpty()) {
        const SettingsStore& store = SettingsStore::analyzer();
        for (int i = 0; i < n; ++i)
          widths_[std::size_t(i)] = int(store.number(keys_.columnWidths, QStringLiteral("colw") + QString::number(i)));
      } else {
        for (int i = 0; i < n; ++i) widths_[std::size_t(i)] = pixelsToTwips(DBGrid1->columnWidth(i), dpi());
      }
      widthsReady_ = true;
    }
    for (int i = 0; i < n; ++i)
      if (widths_[std::size_t(i)] > 0) DBGrid1->setColumnWidth(i, twipsToPixels(widths_[std::size_t(i)], dpi()));
    applyingWidths_ = false;
  }
  if (DBGrid1->isVisible()) DBGrid1->setFocus();
}

// Records widths the user drags, in twips, and ignores columns beyond widths_.
void TallyFrame::columnResized(int column, int /*oldSize*/, int newSize) {
  if (applyingWidths_ || column < 0 || std::size_t(column) >= widths_.size()) return;
  widths_[std::size_t(column)] = pixelsToTwips(newSize, dpi());
}

// directions_ grows to reach the column, and SortClause picks the direction; the indicator follows
// whether the clause ends in desc.
void TallyFrame::sortByColumn(int column) {
  db::RecordSet* rs = model_->recordSet();
  const QString field = model_->fieldName(column);
  if (!rs || field.isEmpty()) return;
  if (std::size_t(column) >= directions_.size()) directions_.resize(std::size_t(column) + 1, 0);
  const QString clause = SortClause(directions_, column, field, false);
  {
    ui::BusyPointer busy;
    try {
      model_->setRecordSet(rs->resorted(clause));
    } catch (const db::DbError& e) {
      ShowMsg(windowTitle(), DbErrorText(e.code(), e.text()), ui::MsgOk);
      return;  // the previous order stays
    }
  }
  QHeaderView* header = DBGrid1->horizontalHeader();
  header->setSortIndicator(column, clause.endsWith(QStringLiteral("desc")) ? Qt::DescendingOrder : Qt::AscendingOrder);
  header->setSortIndicatorShown(true);
  // Reapplies captions and the kept widths to the re-sorted record set.
  GridResize();
}

// stopRequest is the flag that Esc sets, so Esc can stop a running output.
void TallyFrame::output() {
  OutputTarget t;
  t.window = this;
  t.grid = DBGrid1;
  t.whiten = {Picture1, cmdSh, cmdPrn, cmdCancel};
  t.lock = {Picture1};
  t.eraseBack = host_.session().prefs.prnBackC != 0;
  t.csvDir = &host_.session().prefs.csvPath;
  t.stopRequest = &state_.stopRequest;
  // Completes the model before a CSV is written.
  t.beforeCsv = [this] { model_->completeNow(); };
  // Every row of the result, not only those the grid holds at the moment.
  t.csvRows = [this](const QList<int>& columns) {
    return model_->recordSet() ? model_->recordSet()->textRows(columns) : nullptr;
  };
  RunOutputCommand(t);
}

// shown_ is set after GridResize. The zero-delay timer lets the window appear first, and the
// second check skips the run if done() cleared firstRunPending_ meanwhile.
void TallyFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GridResize();
  shown_ = true;
  // The first run starts from the shown window, so that "閉じる" can break it off.
  if (firstRunPending_) QTimer::singleShot(0, this, [this] {
      if (firstRunPending_) Jiko();
    });
}

// Return or Enter runs only when armed and typed in a target box; Esc is always swallowed.
bool TallyFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && defaultArmed_ &&
        (watched == cmbTarget0 || watched == cmbTarget1 || watched == cmbTarget1->lineEdit())) {
      Jiko();
      return true;
    }
    if (ke->key() == Qt::Key_Escape) {
      // ESC asks a running output to stop; it does not close the window.
      state_.stopRequest = true;
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TallyFrame::keyPressEvent(QKeyEvent* event) {
  // ESC asks a running output to stop wherever the focus is; "閉じる" closes the window.
  if (event->key() == Qt::Key_Escape) {
    state_.stopRequest = true;
    return;
  }
  QDialog::keyPressEvent(event);
}

// Widths are read from the grid in twips. The size is written only in the normal state, so a
// maximized size never replaces the restored one.
void TallyFrame::saveOnClose() {
  SettingsStore& store = SettingsStore::analyzer();
  if (!keys_.columnWidths.isEmpty())
    for (int i = 0; i < model_->columnCount(); ++i)
      store.write(keys_.columnWidths, QStringLiteral("colw") + QString::number(i),
                  qint64(pixelsToTwips(DBGrid1->columnWidth(i), dpi())));
  model_->clear();
  // A close that fails is told, and the settings are kept all the same.
  const QString dbError = CloseTallyDatabase(db_);
  target_->save(store);
  // 2 is maximized, 1 minimized and 0 normal, matching start().
  const int winState = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  store.write(QStringLiteral("Settings"), keys_.state, qint64(winState));
  if (winState == 0) {
    store.write(QStringLiteral("Settings"), keys_.width, qint64(pixelsToTwips(width(), dpi())));
    store.write(QStringLiteral("Settings"), keys_.height, qint64(pixelsToTwips(height(), dpi())));
  }
  ReportCloseFailures(windowTitle(), dbError, store.sync(), store.filePath());
}

// The fetch stops first. closed_ makes the settings save once, even if done runs again, and also
// blocks Jiko.
void TallyFrame::done(int result) {
  fetch_.stop();
  busy_.set(false);
  firstRunPending_ = false;
  if (!closed_) {
    closed_ = true;
    saveOnClose();
  }
  QDialog::done(result);
}
