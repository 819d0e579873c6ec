#pragma once
// A main window for the list window tests: an MDI area, a caption, status panels and the
// switch, as the analyzer's main window offers them.

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/view_controller_gui.h"
#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/host_window.h"
#include "tests/support/test_env.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>

// A host over the sample table, with the stored defaults of the preferences. Every list
// window's model runs under the model tester.
struct ViewWorld {
  ViewWorld() {
    QObject::connect(host.area, &QMdiArea::subWindowActivated, host.area, [](QMdiSubWindow* w) {
      auto* f = w ? qobject_cast<frmDataGrid*>(w->widget()) : nullptr;
      if (f && !f->model()->findChild<QAbstractItemModelTester*>())
        new QAbstractItemModelTester(f->model(), QAbstractItemModelTester::FailureReportingMode::Fatal, f->model());
    });
    host.s.curDbPath = env.path("log.mdb");
    MakeSampleWww(host.s.curDbPath);
    host.s.recordCount = 6;
    host.s.periodFirst = QDateTime(QDate(2003, 1, 5), QTime(9, 0));
    host.s.periodLast = QDateTime(QDate(2003, 1, 7), QTime(14, 0));
    Preferences& p = host.s.prefs;
    p.ryakuField = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL");
    p.privatePatterns[0] = QStringLiteral("192.168.*");
    p.specifiedAddress = QStringLiteral("192.168.*");
    p.defaultDocs = {QStringLiteral("Default.htm"), QString()};
    p.homePageExts = QStringLiteral("htm,html,asp,pl,cgi");
    p.listWindowState = 0;
  }
  QList<int> openKinds() const {
    QList<int> k;
    for (QMdiSubWindow* w : host.area->subWindowList())
      if (auto* f = qobject_cast<frmDataGrid*>(w->widget()); f && !f->isClosed()) k << f->kind();
    return k;
  }
  // Opens a view and lets the reads it started on workers deliver their results.
  frmDataGrid* open(int kind) {
    frmDataGrid* f = views.openView(kind);
    settle();
    return f;
  }
  void settle() {
    while (views.spanPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The all-address view open and current, with the tally `report` asked of it as the
  // main window asks it (0 URL, 1 URL x time, 2 weekday and hour, 3 client x URL).
  bool openForTally(int report, int target = TargetAll, const QString& pattern = QString()) {
    if (!open(ViewAll)) return false;
    state.curViewKind = ViewAll;
    state.tallyRequest = {report, ViewAll, target, pattern};
    return true;
  }

  TestEnv env;
  TestHost host;
  BrowseState state;
  ViewController views{host, state};
};
