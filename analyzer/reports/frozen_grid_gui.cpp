/*
 * Keeps a second table view, overlay_, over the left edge of the grid showing only the first
 * count_ columns, sharing the grid's model and selection model. The grid's horizontal scroll bar
 * counts scrolled columns, not pixels: fit() sets its range from scrolledStarts() and lastStep(),
 * and align() turns the bar's value into a header offset at that column's start. The vertical
 * scroll bars of both views follow each other, and place() sizes the overlay to the viewport plus
 * the header. Model changes reach follow() queued, and size changes reach fit() through
 * updateGeometries, resizeEvent and the viewport filter.
 */
#include "analyzer/reports/frozen_grid_gui.h"

#include "analyzer/ui/grid_look.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

FrozenGrid::FrozenGrid(int frozen, QWidget* parent)
    : QTableView(parent), overlay_(new QTableView(this)), count_(frozen) {
  ui::setUpReadOnlyGrid(*this);
  setHorizontalScrollMode(ScrollPerItem);  // a step is a column: the steps are placed below
  overlay_->setObjectName(QStringLiteral("frozenColumns"));
  ui::setUpReadOnlyGrid(*overlay_);
  overlay_->setFocusPolicy(Qt::NoFocus);
  overlay_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  overlay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  overlay_->setFrameShape(QFrame::NoFrame);
  overlay_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  overlay_->hide();
  // The viewport goes under the overlay so the frozen columns are painted over the scrolled ones.
  viewport()->stackUnder(overlay_);
  viewport()->installEventFilter(this);

  // A click on a frozen heading is a click on the grid's own heading.
  connect(overlay_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { emit horizontalHeader()->sectionClicked(column); });
  // Each vertical bar drives the other; setting an equal value emits nothing, so the pair does not
  // loop.
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, overlay_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(overlay_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  // The frozen view's range may follow the grid's only later: it takes up the grid's row then.
  connect(overlay_->verticalScrollBar(), &QAbstractSlider::rangeChanged, this,
          [this] { overlay_->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
}

// Disconnects the overlay's signals and the viewport filter that would otherwise reach this object
// while it is torn down.
FrozenGrid::~FrozenGrid() {
  // The frozen view and the viewport go after this part of the grid: nothing of theirs may call back.
  viewport()->removeEventFilter(this);
  disconnect(overlay_->verticalScrollBar(), nullptr, this, nullptr);
  disconnect(overlay_->horizontalHeader(), nullptr, this, nullptr);
}

// Re-run on every model change; UniqueConnection keeps repeated calls from doubling the resize
// link.
void FrozenGrid::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  overlay_->setModel(model);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenGrid::frozenResized, Qt::UniqueConnection);
  if (model) {
    // Queued so the headers have caught up with the model before follow() reads column counts and
    // widths.
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenGrid::follow, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenGrid::follow, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenGrid::follow, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &FrozenGrid::follow, Qt::QueuedConnection);
  }
  follow();
}

bool FrozenGrid::scrolls() const { return model() && model()->columnCount() > count_; }

// Only logical columns below count_ that are not hidden count, and none beyond the model's column
// count.
int FrozenGrid::frozenWidth() const {
  int width = 0;
  for (int c = 0; c < count_ && model() && c < model()->columnCount(); ++c)
    if (!isColumnHidden(c)) width += columnWidth(c);
  return width;
}

// Scrolled columns are taken in visual order, each start measured from the end of the frozen
// width: with frozen width 100 and columns at 100, 150 and 210, the starts are 0, 50 and 110.
std::vector<int> FrozenGrid::scrolledStarts() const {
  std::vector<int> starts;
  const QHeaderView* header = horizontalHeader();
  const int frozen = frozenWidth();
  for (int v = count_; v < header->count(); ++v) {
    const int logical = header->logicalIndex(v);
    if (!header->isSectionHidden(logical)) starts.push_back(header->sectionPosition(logical) - frozen);
  }
  return starts;
}

// The first step from which everything left fits beside the frozen columns: with length 180 and
// room 150, step 0 leaves 180 and step 1 leaves 130, so 1 is returned.
int FrozenGrid::lastStep(const std::vector<int>& starts) const {
  if (starts.empty()) return 0;
  const int length = horizontalHeader()->length() - frozenWidth();
  const int room = viewport()->width() - frozenWidth();
  for (std::size_t k = 0; k < starts.size(); ++k)
    if (length - starts[k] <= room) return int(k);
  return int(starts.size()) - 1;
}

// Shows only the frozen columns in the overlay at the grid's widths, then refits.
void FrozenGrid::follow() {
  overlay_->setSelectionModel(selectionModel());
  const int columns = model() ? model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    overlay_->setColumnHidden(c, c >= count_);
    if (c < count_) overlay_->setColumnWidth(c, columnWidth(c));
  }
  fit();
}

void FrozenGrid::frozenResized(int column, int, int size) {
  if (column < count_) {
    overlay_->setColumnWidth(column, size);
    place();
  }
}

// fitting_ stops re-entry, since setting the range or placing the overlay can resize the viewport
// and call fit() again.
void FrozenGrid::fit() {
  if (fitting_) return;
  fitting_ = true;
  // A scroll bar that comes or goes changes the viewport again: fit once more then.
  for (int pass = 0; pass < 3; ++pass) {
    const QSize before = viewport()->size();
    if (scrolls()) {
      const std::vector<int> starts = scrolledStarts();
      QScrollBar* bar = horizontalScrollBar();
      const int last = lastStep(starts);
      bar->setRange(0, last);
      bar->setSingleStep(1);
      // The page step is the number of columns shown at the last step, never below 1: with 3
      // starts and last 1 it is 2.
      bar->setPageStep(std::max(1, int(starts.size()) - last));
      align(starts);
    }
    place();
    if (viewport()->size() == before) break;
  }
  fitting_ = false;
}

void FrozenGrid::align(const std::vector<int>& starts) {
  // The bar's value is clamped to the starts, so a stale value after columns were removed still
  // finds a column.
  const int step = std::clamp(horizontalScrollBar()->value(), 0, std::max(0, int(starts.size()) - 1));
  const int offset = starts.empty() ? 0 : starts[std::size_t(step)];
  if (horizontalHeader()->offset() != offset) {
    horizontalHeader()->setOffset(offset);
    viewport()->update();
  }
}

// Hides the overlay when nothing scrolls; otherwise covers the viewport's left edge and the header
// above it.
void FrozenGrid::place() {
  if (!scrolls()) {
    overlay_->hide();
    return;
  }
  const QRect area = viewport()->geometry();
  const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
  overlay_->horizontalHeader()->setFixedHeight(headerHeight);
  // The overlay never grows wider than the viewport, even when the frozen columns are wider.
  overlay_->setGeometry(area.x(), area.y() - headerHeight, std::min(frozenWidth(), area.width()),
                        area.height() + headerHeight);
  overlay_->show();
  overlay_->raise();
  overlay_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FrozenGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The grid put a column at the left edge of the viewport; ours go right after the frozen ones.
  if (dx != 0 && scrolls()) align(scrolledStarts());
}

void FrozenGrid::updateGeometries() {
  QTableView::updateGeometries();
  fit();
}

void FrozenGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fit();
}

bool FrozenGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::Resize) fit();
  return QTableView::eventFilter(watched, event);
}

// The base class would set the horizontal bar in its own column terms, so its value is put back
// and the step chosen below.
void FrozenGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!scrolls() || !index.isValid()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  // The rows as the grid brings them; the columns are placed here.
  QScrollBar* bar = horizontalScrollBar();
  const int kept = bar->value();
  QTableView::scrollTo(index, hint);
  bar->setValue(kept);
  if (index.column() < count_ || isColumnHidden(index.column())) return;  // a frozen column is always in view

  const std::vector<int> starts = scrolledStarts();
  const int start = horizontalHeader()->sectionPosition(index.column()) - frozenWidth();
  const auto at = std::find(starts.begin(), starts.end(), start);
  if (at == starts.end()) return;
  const int step = int(at - starts.begin());
  const int room = viewport()->width() - frozenWidth();
  const int end = start + columnWidth(index.column());
  // If the column starts left of the current first one it becomes first; otherwise steps advance
  // until its end fits, stopping at the column itself. With starts 0, 50 and 110, room 150 and a
  // column from 110 to 180, step 0 leaves 180 and step 1 leaves 130, so 1 is chosen.
  int first = std::clamp(bar->value(), 0, int(starts.size()) - 1);
  if (start < starts[std::size_t(first)])
    first = step;
  else
    while (first < step && end - starts[std::size_t(first)] > room) ++first;
  bar->setValue(first);
}
