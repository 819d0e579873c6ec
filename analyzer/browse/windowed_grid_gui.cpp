/*
 * Puts a table view beside a second vertical scroll bar that spans every row of the model, while
 * the model itself holds only a window of rows. While the window is active, the view's own bar is
 * hidden and only gives the position inside the window. The outer bar's value is an absolute row,
 * and moving either bar asks the model to shift its window so the wanted top row lies inside it.
 * The syncing_ flag, set through Guard, marks changes this class makes itself, so the signal
 * handlers ignore their own echoes. The current row is kept as an absolute number and put back on
 * the view after each window move.
 */
#include "analyzer/browse/windowed_grid_gui.h"

#include "analyzer/browse/log_grid_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace {

// Sets `flag` for the life of the scope.
class Guard {
 public:
  // Saves the old value before setting it, so a nested guard on the same flag restores the outer
  // guard's true instead of clearing it early.
  explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Guard() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

// The outer bar starts hidden; follow() shows it once the model reports a window. The layout makes
// the view a child of this widget, and focus given to the grid passes on to the view.
WindowedGrid::WindowedGrid(QTableView* view, LogGridModel* model, QWidget* parent)
    : QWidget(parent), view_(view), model_(model), bar_(new QScrollBar(Qt::Vertical, this)) {
  bar_->setObjectName(QStringLiteral("allRows"));
  bar_->setSingleStep(1);
  bar_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(bar_);
  setFocusProxy(view_);

  QScrollBar* own = view_->verticalScrollBar();
  // Only user moves of the outer bar reach showTop; values this class sets on the bar are set
  // under syncing_ and skipped here.
  connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!syncing_) showTop(v);
  });
  connect(own, &QScrollBar::valueChanged, this, &WindowedGrid::viewScrolled);
  // Any change in the view's range or in the model's known or inserted rows recomputes the outer
  // bar's range and position.
  connect(own, &QScrollBar::rangeChanged, this, &WindowedGrid::follow);
  connect(model_, &LogGridModel::rowsKnown, this, &WindowedGrid::follow);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &WindowedGrid::follow);
  connect(model_, &QAbstractItemModel::modelReset, this, &WindowedGrid::restarted);
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &WindowedGrid::currentChanged);
  // Lets eventFilter see the view's key presses before the view handles them.
  view_->installEventFilter(this);
}

bool WindowedGrid::windowed() const { return model_->window().windowed(); }

// Counts whole rows that fit in the viewport from the default row height: a 300-pixel viewport
// with 20-pixel rows gives 15. A zero or negative height, or a viewport shorter than one row,
// gives 1.
int WindowedGrid::rowsInView() const {
  const int h = view_->verticalHeader()->defaultSectionSize();
  return h > 0 ? std::max(1, view_->viewport()->height() / h) : 1;
}

// The view's bar value is a row inside the window; toAbsolute turns it into a row of the whole
// result.
qint64 WindowedGrid::topRow() const { return model_->window().toAbsolute(view_->verticalScrollBar()->value()); }

void WindowedGrid::follow() {
  const bool on = windowed();
  // barShown_ keeps the policy and visibility from being set again on every signal.
  if (on != barShown_) {
    barShown_ = on;
    view_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    bar_->setVisible(on);
  }
  if (!on) return;
  const RowWindow& w = model_->window();
  QScrollBar* own = view_->verticalScrollBar();
  Guard g(syncing_);
  // The view's own range ends where the window does; beyond it lie the rows after.
  bar_->setRange(0, int(std::min<qint64>(w.total() - w.size() + own->maximum(), INT_MAX)));
  bar_->setPageStep(std::max(1, own->pageStep()));
  // Set under the guard so the bar's valueChanged does not call showTop back.
  bar_->setValue(int(w.toAbsolute(own->value())));
}

void WindowedGrid::showTop(qint64 top) {
  Guard g(syncing_);
  const RowWindow& w = model_->window();
  // placeFor picks a window start that holds top and a page of rows below it; the model is moved
  // only when that start differs.
  const qint64 first = w.placeFor(top, rowsInView());
  if (first != w.first()) {
    model_->moveWindow(first);
    // After a move the view's local rows stand for other absolute rows, so the remembered current
    // row is set again at its new local place.
    restoreCurrent();
  }
  QScrollBar* own = view_->verticalScrollBar();
  // w is read after the move. Example: window first 5,000 and top 5,120 give local 120; a top
  // before the window's first row goes to 0.
  own->setValue(int(std::max<qint64>(0, top - w.first())));
  // Re-reads the view's value, which the view may have clamped, so the outer bar shows where the
  // view really is.
  if (windowed()) bar_->setValue(int(w.toAbsolute(own->value())));
}

void WindowedGrid::viewScrolled(int local) {
  // Outside windowed mode the view scrolls on its own and nothing needs mapping.
  if (syncing_ || !windowed()) return;
  showTop(model_->window().toAbsolute(local));
}

void WindowedGrid::scrollToRow(qint64 row) {
  // Without a window, model rows are absolute rows, so the view's own bar takes the row directly.
  if (!windowed()) {
    view_->verticalScrollBar()->setValue(int(row));
    return;
  }
  // Clamped to the outer bar's range, so a row past the last full page shows the last page.
  showTop(std::clamp<qint64>(row, 0, bar_->maximum()));
}

void WindowedGrid::scrollBy(qint64 rows) { scrollToRow(topRow() + rows); }

void WindowedGrid::scrollToEnd() {
  if (!windowed()) {
    view_->scrollToBottom();
    return;
  }
  scrollToRow(bar_->maximum());
}

void WindowedGrid::setCurrentRow(qint64 row) {
  const RowWindow& w = model_->window();
  // With no rows there is nothing to select, and the clamp below would have an empty range.
  if (w.total() <= 0) return;
  row = std::clamp<qint64>(row, 0, w.total() - 1);
  const qint64 top = topRow();
  const int page = rowsInView();
  // Scrolls only as far as needed. Example: top 100 with 15 rows in view; row 120 scrolls to 106,
  // putting 120 on the bottom line, and rows 100 to 114 do not scroll at all.
  if (row < top)
    scrollToRow(row);
  else if (row >= top + page)
    scrollToRow(row - page + 1);
  // Stored before restoreCurrent, which maps it onto the window.
  current_ = row;
  restoreCurrent();
  const QModelIndex at = view_->currentIndex();
  if (at.isValid()) view_->scrollTo(at);
}

void WindowedGrid::currentChanged() {
  // Selection changes this class makes itself are skipped, so a window move cannot overwrite
  // current_ with a local row's meaning.
  if (syncing_) return;
  const QModelIndex at = view_->currentIndex();
  current_ = at.isValid() ? model_->window().toAbsolute(at.row()) : -1;
}

void WindowedGrid::restoreCurrent() {
  const qint64 local = model_->window().toLocal(current_);
  // A current row outside the window (toLocal below 0) or already current is left alone.
  if (local < 0) return;
  const QModelIndex at = view_->currentIndex();
  if (at.isValid() && at.row() == local) return;
  // Keeps the current column, stepping right past hidden columns so the index lands on a visible
  // one where there is one.
  int column = at.isValid() ? at.column() : 0;
  while (column < model_->columnCount() - 1 && view_->isColumnHidden(column)) ++column;
  Guard g(syncing_);
  view_->selectionModel()->setCurrentIndex(model_->index(int(local), column),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void WindowedGrid::restarted() {
  // A new result (a query, a sort): it starts at its top with no current row.
  current_ = -1;
  Guard g(syncing_);
  if (barShown_) view_->verticalScrollBar()->setValue(0);  // the old place means nothing now
  bar_->setValue(0);
  // follow then sets the outer range for the new row count.
  follow();
}

bool WindowedGrid::eventFilter(QObject* watched, QEvent* event) {
  // In windowed mode, Ctrl+Home and Ctrl+End in the view would stop at the ends of the loaded
  // window. Here they go to the first and last rows of the whole result, and the key is consumed.
  if (watched == view_ && event->type() == QEvent::KeyPress && windowed()) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->modifiers() & Qt::ControlModifier) {
      if (ke->key() == Qt::Key_Home) {
        setCurrentRow(0);
        return true;
      }
      if (ke->key() == Qt::Key_End) {
        setCurrentRow(model_->window().total() - 1);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
