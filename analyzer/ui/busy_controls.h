#pragma once
// A window's busy state while its work runs on a worker: the controls that must not start
// anything meanwhile are off (those that were on come back on), and the pointer is the
// hourglass. What stays on, such as "閉じる", can still break the work off.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

class BusyControls {
 public:
  BusyControls() = default;
  ~BusyControls() { set(false); }
  BusyControls(const BusyControls&) = delete;
  BusyControls& operator=(const BusyControls&) = delete;

  void add(QWidget* w) { controls_ << w; }
  bool on() const { return on_; }

  void set(bool on) {
    if (on == on_) return;
    on_ = on;
    if (on) {
      for (const QPointer<QWidget>& w : controls_)
        if (w && w->isEnabled()) {
          w->setEnabled(false);
          turnedOff_ << w;
        }
      QApplication::setOverrideCursor(Qt::WaitCursor);
      return;
    }
    for (const QPointer<QWidget>& w : turnedOff_)
      if (w) w->setEnabled(true);
    turnedOff_.clear();
    QApplication::restoreOverrideCursor();
  }

 private:
  QList<QPointer<QWidget>> controls_;
  QList<QPointer<QWidget>> turnedOff_;
  bool on_ = false;
};

}  // namespace ui
