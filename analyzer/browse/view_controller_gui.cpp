#include "analyzer/browse/view_controller_gui.h"

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/frmKikan.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/period.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/store/session.h"
#include "common/show_msg.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

int listKind(QMdiSubWindow* w) {
  if (!w || !qobject_cast<frmDataGrid*>(w->widget())) return 0;
  const auto* form = static_cast<frmDataGrid*>(w->widget());
  return form->isClosed() ? 0 : form->kind();
}

void showInState(QMdiSubWindow* sub, int state) {
  switch (state) {
    case 1: sub->showMinimized(); break;
    case 2: sub->showMaximized(); break;
    default: sub->showNormal(); break;
  }
}

}  // namespace

ViewController::ViewController(MainWindowHost& host, BrowseState& state, QObject* parent)
    : QObject(parent), host_(host), state_(state) {
  ensureFieldFlags();
}

void ViewController::ensureFieldFlags() {
  // The field item list is never empty once read, so flags all cleared mean that the
  // list has not been turned into flags yet.
  const bool noFlags = std::all_of(state_.fieldFlags.begin(), state_.fieldFlags.end(), [](int f) { return f == 0; });
  if (noFlags && !host_.session().prefs.ryakuField.isEmpty())
    state_.fieldFlags = BuildFieldFlags(host_.session().prefs.ryakuField);
}

ViewController::~ViewController() = default;

frmDataGrid* ViewController::listWindow(int kind) const {
  if (!host_.mdiArea()) return nullptr;
  for (QMdiSubWindow* w : host_.mdiArea()->subWindowList())
    if (listKind(w) == kind) return static_cast<frmDataGrid*>(w->widget());
  return nullptr;
}

frmDataGrid* ViewController::openView(int kind) {
  if (kind < ViewAll || kind > ViewErrors) return nullptr;
  ensureFieldFlags();
  QMdiArea* area = host_.mdiArea();
  if (frmDataGrid* open = listWindow(kind)) {
    auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
    if (kind != ViewSpecified) {
      if (sub) {
        area->setActiveSubWindow(sub);
        sub->raise();
      }
      return open;
    }
    if (sub) sub->close();
  }

  Session& session = host_.session();
  const bool okOnly = host_.normalAccessOnly();
  const auto condition = AskViewCondition(kind, session.prefs, okOnly);
  if (!condition) return nullptr;
  const QString cond = JoinPeriod(*condition, state_.periodCondition);
  const QString query = ViewQueryText(cond);
  state_.viewQuery[kind] = MakeViewQuery(cond);

  ui::BusyPointer wait;
  auto* form = new frmDataGrid(host_, state_);
  form->setViewKind(kind, okOnly);
  if (!form->load() || !form->bindQuery(query)) {
    delete form;
    return nullptr;
  }
  QMdiSubWindow* sub = area->addSubWindow(form);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
    int s = 0;
    if (now & Qt::WindowMinimized)
      s = 1;
    else if (now & Qt::WindowMaximized)
      s = 2;
    host_.session().prefs.listWindowState = s;
  });
  if (kind == ViewAll) {
    const SpanFilter filter = SpanFilterOf(state_.periodSelection, AllAddressCondition(okOnly));
    const auto readSpan = [this, form, filter] {
      try {
        ReadViewSpan(state_.viewSpan, host_.session().curDbPath, filter);
      } catch (const db::DbError& e) {
        ShowMsg(form->windowTitle(), QStringLiteral("ｴﾗｰ:") + QString::number(e.code()) + u' ' + e.text(), 0);
      }
    };
    // Over a large view the span is read once the count is known, so it does not hold
    // up the first rows; and only after the final count is on screen, so that the caption
    // and the status bar do not show different counts while it is read.
    if (form->model()->isComplete())
      readSpan();
    else
      connect(
          form, &frmDataGrid::countFinished, this, [form, readSpan] { QTimer::singleShot(0, form, readSpan); },
          Qt::SingleShotConnection);
  }
  showInState(sub, host_.session().prefs.listWindowState);
  form->GridResize();
  if (!host_.viewCommandsEnabled()) host_.toolOn(true);
  return form;
}

QList<int> ViewController::closeKinds(const QList<int>& kinds) {
  QList<int> closed;
  if (!host_.mdiArea()) return closed;
  const QList<QMdiSubWindow*> windows = host_.mdiArea()->subWindowList();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const int k = listKind(*it);
    if (k && kinds.contains(k)) {
      (*it)->close();
      if (!closed.contains(k)) closed << k;
    }
  }
  return closed;
}

void ViewController::reopen(const QList<int>& closed, const QList<int>& order) {
  for (int k : order)
    if (closed.contains(k)) openView(k);
}

void ViewController::normalAccessOnlyChanged() {
  reopen(closeKinds({ViewAll, ViewPrivate, ViewGlobal, ViewSpecified}),
         {ViewAll, ViewSpecified, ViewGlobal, ViewPrivate});
}

void ViewController::openPeriodWindow() {
  state_.periodSelection.applied = false;
  const Session& s = host_.session();
  {
    frmKikan dialog(s.periodFirst.date(), s.periodLast.date(), state_, host_.window());
    dialog.exec();
  }
  host_.setCaption(PeriodCaption(state_.periodSelection, s.periodFirst.date(), s.periodLast.date()));
  if (!state_.periodSelection.applied) return;
  reopen(closeKinds({ViewAll, ViewPrivate, ViewGlobal, ViewSpecified, ViewErrors}),
         {ViewAll, ViewSpecified, ViewGlobal, ViewPrivate, ViewErrors});
}

void ViewController::resetPeriod() {
  ResetPeriod(state_);
  state_.viewSpan.calendarDays = 0;
}

void ViewController::closeListWindows() {
  closeKinds({ViewAll, ViewPrivate, ViewGlobal, ViewSpecified, ViewErrors});
}
