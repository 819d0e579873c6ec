#pragma once
// What the window benchmarks share: their table and throw-away home, a main window host,
// a prompter that answers every question No (and says what was asked), and a watch on the
// event loop's longest stall.

#include "common/settings_store.h"
#include "platform/ui/prompter.h"
#include "tests/support/host_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The analyzer's main window at a common screen size, showing the four default columns of
// a list window maximized over the table at `path`.
struct BenchHost : TestHost {
  BenchHost(const QString& path, qint64 rows) {
    win.resize(1280, 800);
    tools = true;
    s.curDbPath = path;
    s.recordCount = rows;
    s.prefs.ryakuField = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL");
    s.prefs.listWindowState = 2;
  }
};

// The table of a window benchmark, from its command line [ROWS] [DB]: 5,000,000 rows by
// default, in a file of the temporary folder kept between runs.
struct BenchTable {
  BenchTable(int argc, char** argv)
      : rows(argc > 1 ? QByteArray(argv[1]).toLongLong() : 5000000),
        path(argc > 2 ? QString::fromLocal8Bit(argv[2])
                      : QDir::tempPath() + QStringLiteral("/tavrin-bench-view-%1.mdb").arg(rows)) {}
  qint64 rows;
  QString path;
};

// Settings of a throw-away home, so a benchmark never touches the user's own.
struct BenchHome {
  BenchHome() {
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    SettingsStore::resetShared();
  }
  QString path() const { return dir.path(); }
  QTemporaryDir dir;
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
