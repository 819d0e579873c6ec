#pragma once
// The rows of a list over a server as a window needs them: read page by page on a worker
// thread, so that the window never waits on the network. The first page comes first, then
// the count, then whatever pages the window asks for, the latest asked first. A few dozen
// pages are held; nothing is kept per row of the whole result.

#include "platform/db/engine.h"
#include "platform/system/background_task.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>

class RemoteRows : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPageRows = 256;

  // `rs` must outlive this; `interrupt` breaks off a read in flight (the database's).
  RemoteRows(db::RecordSet& rs, std::function<void()> interrupt, QObject* parent = nullptr);
  ~RemoteRows() override;  // breaks off and waits for the read in flight

  // Starts with the first page and the count.
  void start();
  // The texts of row `r` when its page is here; otherwise nullptr, and its page is asked for.
  const QStringList* row(qint64 r);
  bool failed() const { return failed_; }

 signals:
  void firstRows(qint64 rows, bool all);  // the first page is here; `all`: it is the whole result
  void counted(qint64 rows);
  void pageArrived(qint64 first, qint64 rows);
  void failedWith(const QString& text);

 private:
  enum class Job { First, Count, Page };
  void next();
  void done(Job job, qint64 first, qint64 value, QVector<QStringList> rows, const QString& error);
  void keep(qint64 first, QVector<QStringList> rows);

  db::RecordSet& rs_;
  std::function<void()> interrupt_;
  std::unique_ptr<sys::BackgroundTask> task_;
  bool firstDone_ = false, countDone_ = false, failed_ = false;
  std::deque<qint64> wanted_;  // pages asked for, the latest last
  QHash<qint64, QVector<QStringList>> pages_;
  std::deque<qint64> held_;  // pages held, the oldest first
  qint64 total_ = -1;
};
