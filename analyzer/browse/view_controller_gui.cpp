#include "analyzer/browse/view_controller_gui.h"

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/frmKikan.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/period.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/table_reads.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/store/session.h"
#include "common/show_msg.h"
#include "platform/db/engine.h"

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
  // The span is read on a worker while the rows and their count arrive; the texts that
  // depend on it are written when it is known.
  if (kind == ViewAll) startSpanRead(SpanFilterOf(state_.periodSelection, AllAddressCondition(okOnly)), form);
  showInState(sub, host_.session().prefs.listWindowState);
  form->GridResize();
  if (!host_.viewCommandsEnabled()) host_.toolOn(true);
  return form;
}

bool ViewController::spanPending() const { return spanPending_; }

void ViewController::startSpanRead(const SpanFilter& filter, frmDataGrid* form) {
  spanTask_.reset();  // a read still running for an earlier window ends first
  spanPending_ = true;
  const DataSource source = CurrentData(host_.session());
  const QString title = form->windowTitle();
  const auto read = tableReads().span;
  ViewSpanInfo span = state_.viewSpan;
  spanTask_ = std::make_unique<sys::BackgroundTask>([=, this](sys::BackgroundTask::Stop& stop) mutable {
    QString error;
    int code = 0;
    try {
      read(span, source, filter, stop);
    } catch (const db::DbError& e) {
      error = e.text();
      code = e.code();
    }
    if (stop.requested()) return;
    QMetaObject::invokeMethod(
        this,
        [this, span, error, code, title] {
          spanPending_ = false;
          if (!error.isEmpty()) {
            ShowMsg(title, QStringLiteral("ｴﾗｰ:") + QString::number(code) + u' ' + error, ui::MsgOk);
            return;
          }
          state_.viewSpan = span;
          emit spanKnown();
        },
        Qt::QueuedConnection);
  });
  // Closing the window stops a read not yet done.
  connect(form, &frmDataGrid::closing, this, [this, task = spanTask_.get()] {
    if (spanTask_.get() == task && spanPending_) {
      spanTask_->stop();
      spanPending_ = false;
    }
  });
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
