#pragma once
// A main window for list and tally windows outside the analyzer: an MDI area, a caption,
// status panels and the view commands' switch, as the analyzer's main window offers them.

#include "analyzer/store/session.h"
#include "analyzer/ui/main_window_host.h"

#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <map>

class TestHost : public MainWindowHost {
 public:
  TestHost() {
    win.setCentralWidget(area);
    win.resize(1000, 700);
    win.show();
  }
  Session& session() override { return s; }
  QMdiArea* mdiArea() override { return area; }
  QWidget* window() override { return &win; }
  QString caption() const override { return win.windowTitle(); }
  void setCaption(const QString& c) override { win.setWindowTitle(c); }
  void setStatusText(int panel, const QString& text) override { status[panel] = text; }
  QString statusText(int panel) const override {
    auto it = status.find(panel);
    return it == status.end() ? QString() : it->second;
  }
  void toolOn(bool enabled) override { tools = enabled; }
  bool viewCommandsEnabled() const override { return tools; }
  bool normalAccessOnly() const override { return okOnly; }
  void openTallyWindow(int button) override { tallyButtons << button; }

  QMainWindow win;
  QMdiArea* area = new QMdiArea;
  Session s;
  std::map<int, QString> status;
  bool tools = false;
  bool okOnly = false;
  QList<int> tallyButtons;  // tally windows asked for
};
