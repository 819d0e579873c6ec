#include "platform/ui/qt_frozen_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ui {

FrozenColumns::FrozenColumns(QTableView* view, int count)
    : QObject(view), view_(view), overlay_(new QTableView(view)), count_(count) {
  overlay_->setObjectName(QStringLiteral("frozenColumns"));
  overlay_->setFocusPolicy(Qt::NoFocus);
  overlay_->verticalHeader()->hide();
  overlay_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  overlay_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  overlay_->setFrameShape(QFrame::NoFrame);
  overlay_->setEditTriggers(view->editTriggers());
  overlay_->setSelectionBehavior(view->selectionBehavior());
  overlay_->setSelectionMode(view->selectionMode());
  overlay_->setWordWrap(view->wordWrap());
  overlay_->setVerticalScrollMode(view->verticalScrollMode());
  overlay_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  overlay_->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
  overlay_->horizontalHeader()->setSectionsClickable(true);
  overlay_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->viewport()->stackUnder(overlay_);
  view_->installEventFilter(this);

  // A click on a frozen heading is a click on the view's own heading.
  connect(overlay_->horizontalHeader(), &QHeaderView::sectionClicked, view_->horizontalHeader(),
          &QHeaderView::sectionClicked);
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (column < count_) {
      overlay_->setColumnWidth(column, size);
      placeOver();
    }
  });
  connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, overlay_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(overlay_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  follow();
}

void FrozenColumns::follow() {
  if (overlay_->model() != view_->model()) {
    overlay_->setModel(view_->model());
    if (view_->model()) {
      connect(view_->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::follow, Qt::QueuedConnection);
      connect(view_->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::follow,
              Qt::QueuedConnection);
      connect(view_->model(), &QAbstractItemModel::headerDataChanged, this, &FrozenColumns::follow,
              Qt::QueuedConnection);
    }
  }
  overlay_->setSelectionModel(view_->selectionModel());
  const int columns = view_->model() ? view_->model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    overlay_->setColumnHidden(c, c >= count_);
    if (c < count_) overlay_->setColumnWidth(c, view_->columnWidth(c));
  }
  overlay_->setVisible(columns > count_);
  placeOver();
}

void FrozenColumns::placeOver() {
  int width = 0;
  for (int c = 0; c < count_ && view_->model() && c < view_->model()->columnCount(); ++c) width += view_->columnWidth(c);
  overlay_->setGeometry(view_->verticalHeader()->width() + view_->frameWidth(), view_->frameWidth(), width,
                        view_->viewport()->height() + view_->horizontalHeader()->height());
  overlay_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeOver();
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
