#pragma once
// A slow worker for the tally windows: the work waits at the gate until the test opens it
// or the window breaks the work off. No time passes in it but the test's own.

#include "platform/system/background_task.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

struct TallyGate {
  std::atomic<int> entered{0};
  std::atomic<bool> open{false};
  std::atomic<bool> sawStop{false};

  // Waits for release() or a stop; true when released.
  bool pass(const sys::BackgroundTask::Stop& stop) {
    ++entered;
    while (!open && !stop.requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (stop.requested()) sawStop = true;
    return !stop.requested();
  }
  void release() { open = true; }
};

// Serves events until the window's run has come back.
template <class Window>
void settle(Window& w) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 20000));
}

// Puts a folder where the settings file goes, so that writing it out fails.
inline void blockSettingsFile(const QString& path) {
  QFile::remove(path);
  ASSERT_TRUE(QDir().mkpath(path));
}
