#pragma once
// Work that runs on a thread of its own, such as a read over a whole table, while the
// window that wants its result stays responsive. The work hands its result back itself
// (a queued call to an object of the window's thread). Destroying the task asks the work
// to stop and waits for it, so nothing outlives the one who started it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sys {

class BackgroundTask {
 public:
  // What the work sees of a stop request.
  class Stop {
   public:
    bool requested() const;
    // How to break off a long call (a database's interrupter): called when a stop is
    // asked for, or at once if it already was. Clear it (set {}) before the object it
    // reaches goes away.
    void setInterrupt(std::function<void()> interrupt);

    // Sets the interrupt for as long as it lives.
    class InterruptScope {
     public:
      InterruptScope(Stop& stop, std::function<void()> interrupt) : stop_(stop) {
        stop_.setInterrupt(std::move(interrupt));
      }
      ~InterruptScope() { stop_.setInterrupt({}); }
      InterruptScope(const InterruptScope&) = delete;
      InterruptScope& operator=(const InterruptScope&) = delete;

     private:
      Stop& stop_;
    };

   private:
    friend class BackgroundTask;
    void request();
    mutable std::mutex mutex_;
    bool requested_ = false;
    std::function<void()> interrupt_;
  };

  explicit BackgroundTask(std::function<void(Stop&)> work);
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Asks the work to stop; it may still be running when this returns.
  void stop();
  // Waits for the work to end.
  void wait();

 private:
  Stop stop_;
  std::thread thread_;
};

}  // namespace sys
