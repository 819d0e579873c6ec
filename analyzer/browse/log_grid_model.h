#pragma once
// The table model of a grid window over a dynaset result: it holds no row of its own
// beyond a small cache of recently shown rows, asks the result for a row when the view
// paints it, and takes the row keys of a large result in time-boxed chunks, so the first
// rows show at once and the count follows. A result on a server is read page by page on
// a worker (remote_rows.h): its rows show empty until their page is here.

#include "analyzer/browse/remote_rows.h"
#include "analyzer/browse/row_window.h"
#include "platform/db/engine.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTimer>
#include <memory>

class LogGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit LogGridModel(QObject* parent = nullptr);
  ~LogGridModel() override;

  // Shows `rs` (nullptr: nothing). An incomplete dynaset goes on collecting its keys
  // from the event loop; loadingFinished() tells when its count is final.
  void setRecordSet(std::unique_ptr<db::RecordSet> rs);
  // How to break off a read of a server result in flight (the database's interrupter).
  void setInterrupter(std::function<void()> interrupt) { interrupt_ = std::move(interrupt); }
  bool isRemote() const { return remote_ != nullptr; }
  db::RecordSet* recordSet() const { return rs_.get(); }
  void clear() { setRecordSet(nullptr); }

  bool isComplete() const;
  // Collects every remaining key now.
  void completeNow();
  // Rows known so far (all of them once complete); the view may show fewer meanwhile.
  qint64 knownRows() const { return known_; }
  // Rows the model holds in absolute numbers; rowCount() is the part of them in the window.
  qint64 totalRows() const { return rows_; }

  // The rows the view is told of at most (tests make it small).
  void setWindowCapacity(qint64 rows);
  const RowWindow& window() const { return window_; }
  // Starts the window at absolute row `first` (clamped). The view keeps its rows' count;
  // indexes it holds follow their absolute rows, and those that leave the window drop.
  // True when the window moved.
  bool moveWindow(qint64 first);

  QString fieldName(int column) const;
  // Header captions in place of the field names (a tally's weekday buckets); cleared by
  // setRecordSet().
  void setCaptions(const QStringList& captions);
  QString cellText(int row, int column) const;
  // The value of `column` in `row`, as stored.
  QVariant cellValue(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // How long one chunk of key collection may keep the event loop (milliseconds).
  void setChunkBudget(int ms) { budgetMs_ = ms; }

 signals:
  void rowsKnown(qint64 rows);       // more keys were collected
  void windowMoved(qint64 first);    // the view's rows are other absolute rows now
  void loadingFinished(qint64 rows);  // the count is final
  void loadingFailed(const QString& text);

 private:
  void collectChunk();
  void publishRows();
  void publishCount(qint64 now);
  void startRemote();
  void pageArrived(qint64 first, qint64 rows);
  const QStringList* row(int r) const;

  std::unique_ptr<db::RecordSet> rs_;
  std::unique_ptr<RemoteRows> remote_;  // declared after rs_: goes first
  bool remoteComplete_ = false;
  std::function<void()> interrupt_;
  qint64 rows_ = 0;   // rows the model holds; the view is told of the window's part
  qint64 known_ = 0;  // keys collected
  int columns_ = 0;
  RowWindow window_;
  QStringList captions_;
  QTimer timer_;
  int budgetMs_ = 40;
  mutable QHash<int, QStringList> cache_;
};
