#pragma once
// The view commands of the main window: opening the five log views, the period window,
// the "正常ｱｸｾｽ分のみ対象" switch and what a new load of data resets.

#include "analyzer/browse/browse_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class MainWindowHost;
class QMdiSubWindow;
class frmDataGrid;
struct SpanFilter;
namespace sys {
class BackgroundTask;
}

class ViewController : public QObject {
  Q_OBJECT
 public:
  // Builds the FieldFlags from the session's field item list when none are set yet.
  ViewController(MainWindowHost& host, BrowseState& state, QObject* parent = nullptr);
  ~ViewController() override;

  // Opens view `kind` (1..5): brings an open window of kinds 1, 2, 3, 5 to the front,
  // replaces an open specified-address window. Returns the window shown, or nullptr when
  // nothing opened (no private pattern, cancelled address, refused query).
  frmDataGrid* openView(int kind);
  // The period command: shows the period window modally, updates the main caption and
  // re-opens the list windows when a period was applied.
  void openPeriodWindow();
  // The switch changed: re-opens list windows of kinds 1..4 (access errors stay).
  void normalAccessOnlyChanged();
  // Back to the whole period (each import or open of data).
  void resetPeriod();
  // Closes every log list window.
  void closeListWindows();

  // The list window of `kind` that is open, or nullptr.
  frmDataGrid* listWindow(int kind) const;
  // Whether the span of the all-address view is still being read.
  bool spanPending() const;

 signals:
  // The span of the all-address view is in the browse state.
  void spanKnown();

 private:
  // Closes the list windows of the given kinds, last first; returns the kinds closed.
  QList<int> closeKinds(const QList<int>& kinds);
  void reopen(const QList<int>& closed, const QList<int>& order);
  void ensureFieldFlags();
  // Reads the span of the all-address view on a worker; `form` is the window it is for,
  // whose closing stops the read.
  void startSpanRead(const SpanFilter& filter, frmDataGrid* form);

  MainWindowHost& host_;
  BrowseState& state_;
  std::unique_ptr<sys::BackgroundTask> spanTask_;
  bool spanPending_ = false;
};
