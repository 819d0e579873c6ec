/*
 * Serves the rows of a server-side record set to a view in pages of kPageRows, with every read
 * done by one background task at a time. start() runs the First job, which reads page 0; unless
 * that page is short, a Count job follows. After that, a miss in row() queues the start of the
 * missing page in wanted_, and next() reads the latest request first. Each task posts its result
 * back through a queued call to done(), which stores it, emits a signal and calls next() again, so
 * the chain runs until nothing is wanted. A read error sets failed_, and after that no further
 * reads start.
 */
#include "analyzer/browse/remote_rows.h"

#include <algorithm>

namespace {
// With 256 rows a page, at most 16384 rows are cached at once.
constexpr int kPagesHeld = 64;
constexpr size_t kPagesWanted = 16;  // older requests than these are scrolled past
}  // namespace

RemoteRows::RemoteRows(db::RecordSet& rs, std::function<void()> interrupt, QObject* parent)
    : QObject(parent), rs_(rs), interrupt_(std::move(interrupt)) {}

// The task is reset in the body, so the worker, which captured this and uses interrupt_, is gone
// before any member or the QObject base is torn down.
RemoteRows::~RemoteRows() { task_.reset(); }

void RemoteRows::start() { next(); }

const QStringList* RemoteRows::row(qint64 r) {
  if (r < 0) return nullptr;
  // The page key is the row rounded down to a multiple of kPageRows: row 600 gives page 512, index
  // 88.
  const qint64 first = r - r % kPageRows;
  const auto it = pages_.constFind(first);
  // A held page shorter than kPageRows is the last one, so rows past its end get nullptr and no
  // request.
  if (it != pages_.cend()) return r - first < it->size() ? &(*it)[int(r - first)] : nullptr;
  if (failed_) return nullptr;
  // A page already queued is not queued again, so repeated calls over the same rows start no extra
  // reads.
  if (std::find(wanted_.begin(), wanted_.end(), first) == wanted_.end()) {
    wanted_.push_back(first);
    // Only the 16 latest requests survive; pages the user has scrolled past are never read.
    if (wanted_.size() > kPagesWanted) wanted_.pop_front();
    // This returns at once while a task runs; done() picks the request up later.
    next();
  }
  return nullptr;
}

void RemoteRows::next() {
  // Only one read runs at a time.
  if (task_ || failed_) return;
  Job job = Job::Page;
  qint64 first = 0;
  if (!firstDone_) {
    job = Job::First;
  } else if (!countDone_) {
    job = Job::Count;
  } else {
    while (!wanted_.empty() && pages_.contains(wanted_.back())) wanted_.pop_back();
    if (wanted_.empty()) return;
    first = wanted_.back();
    wanted_.pop_back();
  }
  // These are taken on this object's thread and captured by value; the task never touches the
  // members, except interrupt_.
  const int columns = rs_.fieldCount();
  db::RecordSet* rs = &rs_;
  task_ = std::make_unique<sys::BackgroundTask>([=, this](sys::BackgroundTask::Stop& stop) {
    QVector<QStringList> rows;
    qint64 value = 0;
    QString error;
    try {
      const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, interrupt_);
      if (job == Job::First) {
        value = rs->recordCount();
      } else if (job == Job::Count) {
        // All keys are fetched so that recordCount() gives the full total. The Count job reads no
        // rows.
        rs->fetchMoreKeys(INT32_MAX);
        value = rs->recordCount();
      }
      if (job != Job::Count) {
        for (qint64 r = first; r < first + kPageRows && !stop.requested(); ++r) {
          rs->moveTo(r);
          // eof ends the page early, which gives the short last page.
          if (rs->eof()) break;
          QStringList texts;
          texts.reserve(columns);
          for (int c = 0; c < columns; ++c) texts << rs->text(c);
          rows << texts;
        }
      }
    } catch (const db::DbError& e) {
      error = e.text();
    }
    // A task that was stopped posts nothing, so done() only sees reads that finished.
    if (stop.requested()) return;
    // The queued call runs done() on this object's thread, so every member except interrupt_ is
    // only ever changed there.
    QMetaObject::invokeMethod(
        this, [=, this, rows = std::move(rows)]() mutable { done(job, first, value, std::move(rows), error); },
        Qt::QueuedConnection);
  });
}

void RemoteRows::done(Job job, qint64 first, qint64 value, QVector<QStringList> rows, const QString& error) {
  task_.reset();  // the work has returned: this only joins its thread
  if (!error.isEmpty()) {
    failed_ = true;
    emit failedWith(error);
    return;
  }
  if (job == Job::First) {
    firstDone_ = true;
    // For First, value is ignored and the row count decides: a 100-row result gives n = 100 and
    // total_ = 100, and no Count job runs.
    const qint64 n = rows.size();
    keep(0, std::move(rows));
    if (n < kPageRows) {  // the first page is all there is
      countDone_ = true;
      total_ = n;
    }
    emit firstRows(n, countDone_);
  } else if (job == Job::Count) {
    countDone_ = true;
    total_ = value;
    emit counted(value);
  } else {
    const qint64 n = rows.size();
    keep(first, std::move(rows));
    emit pageArrived(first, n);
  }
  // This continues the chain: the Count job after First, or the next wanted page.
  next();
}

void RemoteRows::keep(qint64 first, QVector<QStringList> rows) {
  // Only a new key joins held_, so a page that is stored again keeps its old place in the eviction
  // order.
  if (!pages_.contains(first)) held_.push_back(first);
  pages_.insert(first, std::move(rows));
  // Pages are evicted in the order they first arrived, not by when they were last used.
  while (held_.size() > kPagesHeld) {
    pages_.remove(held_.front());
    held_.pop_front();
  }
}
