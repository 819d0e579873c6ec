#pragma once
// What the window benchmarks share: a main window host around an MDI area, a prompter
// that answers every question No (and says what was asked), and a watch on the event
// loop's longest stall.

#include "analyzer/store/session.h"
#include "analyzer/ui/main_window_host.h"
#include "platform/ui/prompter.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

class BenchHost : public MainWindowHost {
 public:
  BenchHost() {
    win.setCentralWidget(area);
    win.resize(1280, 800);
    win.show();
  }
  Session& session() override { return s; }
  QMdiArea* mdiArea() override { return area; }
  QWidget* window() override { return &win; }
  QString caption() const override { return win.windowTitle(); }
  void setCaption(const QString& c) override { win.setWindowTitle(c); }
  void setStatusText(int, const QString&) override {}
  QString statusText(int) const override { return {}; }
  void toolOn(bool) override {}
  bool viewCommandsEnabled() const override { return true; }
  bool normalAccessOnly() const override { return false; }
  void openTallyWindow(int) override {}
  QMainWindow win;
  QMdiArea* area = new QMdiArea;
  Session s;
};

struct AnswerNo : ui::Prompter {
  int message(const QString& title, const QString& text, int) override {
    std::fprintf(stderr, "asked: %s: %s\n", qPrintable(title), qPrintable(text.left(200)));
    return ui::ButtonNo;
  }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  ui::FileDialogResult openFiles(const ui::FileDialogRequest&) override { return {}; }
  ui::FileDialogResult saveFile(const ui::FileDialogRequest&) override { return {}; }
};

// A timer that should tick every 10 ms notes the longest gap between its ticks.
class StallWatch {
 public:
  StallWatch() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (tick_.isValid()) longest_ = std::max(longest_, tick_.elapsed());
      tick_.restart();
    });
    timer_.start();
    tick_.start();
  }
  void restart() {
    longest_ = 0;
    tick_.restart();
  }
  // The longest gap so far, the one still open included (milliseconds).
  qint64 longest() const { return std::max(longest_, tick_.elapsed()); }
  // The gap still open: how long since the last tick.
  qint64 sinceLastTick() const { return tick_.elapsed(); }

 private:
  QTimer timer_;
  QElapsedTimer tick_;
  qint64 longest_ = 0;
};

}  // namespace
