#include "platform/system/background_task.h"

namespace sys {

bool BackgroundTask::Stop::requested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requested_;
}

void BackgroundTask::Stop::setInterrupt(std::function<void()> interrupt) {
  std::lock_guard<std::mutex> lock(mutex_);
  interrupt_ = std::move(interrupt);
  if (requested_ && interrupt_) interrupt_();
}

void BackgroundTask::Stop::request() {
  std::lock_guard<std::mutex> lock(mutex_);
  requested_ = true;
  if (interrupt_) interrupt_();
}

BackgroundTask::BackgroundTask(std::function<void(Stop&)> work)
    : thread_([this, work = std::move(work)] { work(stop_); }) {}

BackgroundTask::~BackgroundTask() {
  stop();
  wait();
}

void BackgroundTask::stop() { stop_.request(); }

void BackgroundTask::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace sys
