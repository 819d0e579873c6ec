#pragma once
// Work that reads a whole table, run on a worker thread while the window that wants it
// keeps serving its events: it repaints, scrolls and can be closed. Closing (stop())
// breaks the work off and waits for the worker, so the window may then close what the
// work was using.
//
// Only the CSV writer's final commit still waits this way: the writing loop around it is
// a single call that needs the commit done when it goes on. Windows that fetch results use
// WorkerFetch (worker_fetch.h) and take them in a slot.

#include "platform/system/background_task.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <functional>
#include <memory>

namespace ui {

class WorkerWait {
 public:
  // Runs `work` and serves events until it ends. Returns false when stop() ended it;
  // rethrows what the work threw otherwise.
  bool run(const std::function<void(sys::BackgroundTask::Stop&)>& work) {
    QEventLoop loop;
    std::exception_ptr error;
    stopped_ = false;
    loop_ = &loop;
    task_ = std::make_unique<sys::BackgroundTask>([&](sys::BackgroundTask::Stop& stop) {
      try {
        work(stop);
      } catch (...) {
        error = std::current_exception();
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    task_.reset();  // the work has ended (or was stopped and waited for)
    loop_ = nullptr;
    if (stopped_) return false;
    if (error) std::rethrow_exception(error);
    return true;
  }

  bool running() const { return loop_ != nullptr; }

  // Breaks the running work off and waits for its thread.
  void stop() {
    if (!loop_) return;
    stopped_ = true;
    if (task_) {
      task_->stop();
      task_->wait();
    }
    loop_->quit();
  }

 private:
  std::unique_ptr<sys::BackgroundTask> task_;
  QEventLoop* loop_ = nullptr;
  bool stopped_ = false;
};

}  // namespace ui
