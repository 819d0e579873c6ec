#include "analyzer/browse/log_grid_model.h"

#include <QElapsedTimer>
#include <climits>

namespace {
// Rows the cache keeps before it starts over; a screenful of rows is far below this.
constexpr int kCacheRows = 2048;
// Rows of more columns than this are read cell by cell, not cached whole.
constexpr int kWholeRowColumns = 64;
// Keys read between looks at the clock: small enough that a step on a cold disk stays
// well inside a chunk's budget.
constexpr int kKeysPerStep = 4096;
// Rows handed to the view as soon as they are known.
constexpr qint64 kFirstRows = 4096;
}  // namespace

LogGridModel::LogGridModel(QObject* parent) : QAbstractTableModel(parent) {
  // One shot, started again after each chunk: a repeating zero timer is due again at once
  // and can run chunk after chunk before any other timer of the loop gets its turn.
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &LogGridModel::collectChunk);
}

LogGridModel::~LogGridModel() = default;

void LogGridModel::setRecordSet(std::unique_ptr<db::RecordSet> rs) {
  timer_.stop();
  beginResetModel();
  remote_.reset();  // a read in flight is broken off before its set goes
  remoteComplete_ = false;
  rs_ = std::move(rs);
  cache_.clear();
  captions_.clear();
  columns_ = rs_ ? rs_->fieldCount() : 0;
  if (rs_ && rs_->remote()) {
    rows_ = known_ = 0;
    window_.setTotal(0);
    endResetModel();
    startRemote();
    return;
  }
  rows_ = rs_ ? rs_->recordCount() : 0;
  known_ = rows_;
  window_.setTotal(0);
  window_.setTotal(rows_);  // a new result starts at its top
  endResetModel();
  if (!rs_) return;
  if (rs_->isComplete())
    emit loadingFinished(known_);
  else
    timer_.start();
}

bool LogGridModel::isComplete() const { return !rs_ || (remote_ ? remoteComplete_ : rs_->isComplete()); }

void LogGridModel::startRemote() {
  remote_ = std::make_unique<RemoteRows>(*rs_, interrupt_);
  connect(remote_.get(), &RemoteRows::firstRows, this, [this](qint64 rows, bool all) {
    remoteComplete_ = all;
    publishCount(rows);
    if (all) emit loadingFinished(known_);
  });
  connect(remote_.get(), &RemoteRows::counted, this, [this](qint64 rows) {
    remoteComplete_ = true;
    publishCount(rows);
    emit loadingFinished(known_);
  });
  connect(remote_.get(), &RemoteRows::pageArrived, this, &LogGridModel::pageArrived);
  connect(remote_.get(), &RemoteRows::failedWith, this, &LogGridModel::loadingFailed);
  remote_->start();
}

void LogGridModel::pageArrived(qint64 first, qint64 rows) {
  const qint64 from = std::max(first, window_.first());
  const qint64 to = std::min(first + rows, window_.first() + window_.size()) - 1;
  if (from <= to && columns_ > 0)
    emit dataChanged(index(int(window_.toLocal(from)), 0), index(int(window_.toLocal(to)), columns_ - 1));
}

void LogGridModel::completeNow() {
  // A server's rows are never all here: whoever needs them all reads them from the set.
  if (isComplete() || remote_) return;
  timer_.stop();
  try {
    while (!rs_->fetchMoreKeys(INT_MAX / 2)) {
    }
  } catch (const db::DbError& e) {
    publishRows();
    emit loadingFailed(e.text());
    return;
  }
  publishRows();
  emit loadingFinished(known_);
}

void LogGridModel::collectChunk() {
  if (!rs_) {
    timer_.stop();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  bool done = rs_->isComplete();
  try {
    while (!done && clock.elapsed() < budgetMs_) done = rs_->fetchMoreKeys(kKeysPerStep);
  } catch (const db::DbError& e) {
    timer_.stop();
    publishRows();
    emit loadingFailed(e.text());
    return;
  }
  publishRows();
  if (done) {
    timer_.stop();
    emit loadingFinished(known_);
  } else {
    timer_.start();
  }
}

void LogGridModel::publishRows() { publishCount(rs_ ? rs_->recordCount() : 0); }

void LogGridModel::publishCount(qint64 now) {
  const bool more = now > known_;
  known_ = std::max(known_, now);
  if (rows_ >= known_) {
    if (more) emit rowsKnown(known_);
    return;
  }
  // The view learns of new rows when their number has doubled, and once at the end:
  // each insertion costs the view time in proportion to the rows it holds, so this keeps
  // the whole count linear while the rows already shown stay usable.
  if (window_.size() >= window_.capacity()) {
    // The window is full: more rows only lengthen the result, the view's rows stay.
    rows_ = known_;
    window_.setTotal(rows_);
  } else if (isComplete() || known_ >= 2 * rows_ || rows_ < kFirstRows) {
    const qint64 shownBefore = window_.size();
    window_.setTotal(known_);
    const qint64 shownNow = window_.size();
    if (shownNow > shownBefore) {
      window_.setTotal(rows_);
      beginInsertRows(QModelIndex(), int(shownBefore), int(shownNow - 1));
      rows_ = known_;
      window_.setTotal(rows_);
      endInsertRows();
    } else {
      rows_ = known_;
    }
  }
  if (more) emit rowsKnown(known_);
}

void LogGridModel::setCaptions(const QStringList& captions) {
  captions_ = captions;
  if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

QString LogGridModel::fieldName(int column) const {
  return rs_ && column >= 0 && column < columns_ ? rs_->fieldName(column) : QString();
}

const QStringList* LogGridModel::row(int r) const {
  if (!rs_ || r < 0 || r >= rows_) return nullptr;
  if (remote_) return remote_->row(r);
  auto it = cache_.constFind(r);
  if (it != cache_.constEnd()) return &*it;
  if (cache_.size() >= kCacheRows) cache_.clear();
  QStringList texts;
  texts.reserve(columns_);
  try {
    rs_->moveTo(r);
    for (int c = 0; c < columns_; ++c) texts << rs_->text(c);
  } catch (const db::DbError&) {
    // A row that vanished or cannot be read shows empty rather than stopping the paint.
    texts.clear();
    for (int c = 0; c < columns_; ++c) texts << QString();
  }
  return &*cache_.insert(r, texts);
}

QString LogGridModel::cellText(int r, int column) const {
  if (columns_ > kWholeRowColumns && !remote_) {
    // A wide tally: a whole row of texts per cell asked for would cost thousands of texts
    // for one column sized to its contents; such results are in memory, one cell is cheap.
    if (!rs_ || r < 0 || r >= rows_ || column < 0 || column >= columns_) return {};
    try {
      rs_->moveTo(r);
      return rs_->text(column);
    } catch (const db::DbError&) {
      return {};
    }
  }
  const QStringList* t = row(r);
  return t && column >= 0 && column < t->size() ? t->at(column) : QString();
}

QVariant LogGridModel::cellValue(int r, int column) const {
  if (!rs_ || r < 0 || r >= rows_ || column < 0 || column >= columns_) return {};
  if (remote_) return cellText(r, column);
  try {
    rs_->moveTo(r);
    return rs_->value(column);
  } catch (const db::DbError&) {
    return {};
  }
}

int LogGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(window_.size());
}

void LogGridModel::setWindowCapacity(qint64 rows) {
  beginResetModel();
  window_.setCapacity(rows);
  window_.setTotal(0);
  window_.setTotal(rows_);
  endResetModel();
}

bool LogGridModel::moveWindow(qint64 first) {
  first = window_.clampFirst(first);
  if (first == window_.first()) return false;
  // A layout change rather than a reset: the view keeps its per-row state, and the
  // current row and the selection follow their absolute rows while they stay in view.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const qint64 before = window_.first();
  window_.moveTo(first);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) {
    const qint64 local = window_.toLocal(before + i.row());
    to << (local < 0 ? QModelIndex() : index(int(local), i.column()));
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  emit windowMoved(window_.first());
  return true;
}

int LogGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant LogGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cellText(int(window_.toAbsolute(index.row())), index.column());
  if (role == Qt::TextAlignmentRole && rs_) {
    const auto t = rs_->fieldType(index.column());
    if (t == db::FieldType::Long || t == db::FieldType::Double)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant LogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < captions_.size() ? captions_[section] : fieldName(section);
  return {};
}
