#include "analyzer/ui/worker_wait.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

// The events go on while the work runs; stop() ends the wait and the work alike; what the
// work throws comes out of run().
TEST(WorkerWait, ServesEventsStopsAndPassesFailuresOn) {
  ui::WorkerWait wait;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (++ticks == 3) wait.stop();
  });
  ticker.start(1);
  std::atomic<bool> sawStop{false};
  EXPECT_FALSE(wait.run([&](sys::BackgroundTask::Stop& stop) {
    while (!stop.requested()) QThread::msleep(1);
    sawStop = true;
  }));
  EXPECT_TRUE(sawStop);
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(wait.running());
  ticker.stop();

  int result = 0;
  EXPECT_TRUE(wait.run([&](sys::BackgroundTask::Stop&) { result = 42; }));
  EXPECT_EQ(result, 42);
  EXPECT_THROW(wait.run([](sys::BackgroundTask::Stop&) { throw std::runtime_error("no"); }), std::runtime_error);
  wait.stop();  // nothing running: nothing happens
}
