#include "analyzer/ui/worker_fetch.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Waits for a stop request; what a long query does when its window closes.
void untilStopped(sys::BackgroundTask::Stop& stop, std::atomic<bool>& started) {
  started = true;
  while (!stop.requested()) QThread::msleep(1);
}

}  // namespace

// The end of the work comes back later, on the thread that started it, with what it threw.
TEST(WorkerFetch, HandsTheEndBackToTheOwnersThreadLater) {
  ui::WorkerFetch fetch;
  int result = 0;
  QThread* doneOn = nullptr;
  bool done = false;
  fetch.start([&](sys::BackgroundTask::Stop&) { result = 42; }, [&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    doneOn = QThread::currentThread();
    done = true;
  });
  EXPECT_TRUE(fetch.busy());
  EXPECT_FALSE(done);  // start() returns at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(doneOn, QThread::currentThread());
  EXPECT_FALSE(fetch.busy());

  std::exception_ptr failure;
  done = false;
  fetch.start([](sys::BackgroundTask::Stop&) { throw std::runtime_error("no"); }, [&](std::exception_ptr error) {
    failure = error;
    done = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
  EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
}

// stop() and a new start() break the running work off and wait for it; its end is never
// reported. Stopping with nothing running does nothing.
TEST(WorkerFetch, ABrokenOffWorkReportsNothing) {
  ui::WorkerFetch fetch;
  fetch.stop();
  std::atomic<bool> started{false};
  int reports = 0;
  fetch.start([&](sys::BackgroundTask::Stop& s) { untilStopped(s, started); }, [&](std::exception_ptr) { ++reports; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }));
  fetch.stop();
  EXPECT_FALSE(fetch.busy());

  started = false;
  fetch.start([&](sys::BackgroundTask::Stop& s) { untilStopped(s, started); }, [&](std::exception_ptr) { ++reports; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }));
  bool second = false;
  fetch.start([](sys::BackgroundTask::Stop&) {}, [&](std::exception_ptr) { second = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return second; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 0);
}
