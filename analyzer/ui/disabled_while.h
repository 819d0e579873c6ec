#pragma once
// Controls turned off while something runs and the window still serves its events, so a
// second click cannot start the same thing again; those that were on come back on.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <initializer_list>

namespace ui {

class DisabledWhile {
 public:
  DisabledWhile(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets)
      if (w && w->isEnabled()) {
        w->setEnabled(false);
        off_ << w;
      }
  }
  ~DisabledWhile() {
    for (const QPointer<QWidget>& w : off_)
      if (w) w->setEnabled(true);
  }
  DisabledWhile(const DisabledWhile&) = delete;
  DisabledWhile& operator=(const DisabledWhile&) = delete;

 private:
  QList<QPointer<QWidget>> off_;
};

}  // namespace ui
