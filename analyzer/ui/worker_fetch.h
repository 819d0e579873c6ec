#pragma once
// Work that reads a whole table, run on a worker thread while the window that wants it
// goes on serving its events. The window starts it and returns; the end of the work comes
// back later to a slot of the window's thread. stop() breaks the work off and waits for the
// worker, so the window may then close what the work was using; a stopped work reports
// nothing.

#include "platform/system/background_task.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

namespace ui {

class WorkerFetch : public QObject {
 public:
  using Work = std::function<void(sys::BackgroundTask::Stop&)>;
  // Called on the owner's thread with what the work threw, null when it ended well.
  using Done = std::function<void(std::exception_ptr)>;

  WorkerFetch() = default;
  ~WorkerFetch() override { stop(); }
  WorkerFetch(const WorkerFetch&) = delete;
  WorkerFetch& operator=(const WorkerFetch&) = delete;

  // Starts `work`; a work still running is broken off first and reports nothing.
  void start(Work work, Done done) {
    stop();
    const quint64 run = ++run_;
    done_ = std::move(done);
    task_ = std::make_unique<sys::BackgroundTask>([this, run, work = std::move(work)](sys::BackgroundTask::Stop& s) {
      std::exception_ptr error;
      try {
        work(s);
      } catch (...) {
        error = std::current_exception();
      }
      // Queued to this object: dropped unread if it is gone by then.
      QMetaObject::invokeMethod(this, [this, run, error] { finished(run, error); }, Qt::QueuedConnection);
    });
  }

  bool busy() const { return task_ != nullptr; }

  // Breaks the running work off and waits for its thread; its end is not reported.
  void stop() {
    if (!task_) return;
    ++run_;
    task_->stop();
    task_.reset();  // waits
    done_ = nullptr;
  }

 private:
  void finished(quint64 run, std::exception_ptr error) {
    if (run != run_ || !task_) return;  // stopped, or a newer run took its place
    task_.reset();                      // the work has returned: this only joins the thread
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(error);
  }

  std::unique_ptr<sys::BackgroundTask> task_;
  Done done_;
  quint64 run_ = 0;
};

}  // namespace ui
