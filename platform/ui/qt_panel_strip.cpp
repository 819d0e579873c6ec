#include "platform/ui/qt_panel_strip.h"

#include <QEvent>
#include <QScrollBar>

namespace ui {

PanelStrip::PanelStrip(QWidget* panel, QWidget* parent) : QScrollArea(parent), panel_(panel) {
  // The panel can grow with the window but never shrinks below what its controls need.
  panel_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setWidget(panel_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  panel_->installEventFilter(this);
  horizontalScrollBar()->installEventFilter(this);
  fitHeight();
}

QSize PanelStrip::sizeHint() const { return QSize(panel_->sizeHint().width(), height()); }

QSize PanelStrip::minimumSizeHint() const { return QSize(0, height()); }

bool PanelStrip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if ((watched == panel_ && t == QEvent::LayoutRequest) ||
      (watched == horizontalScrollBar() && (t == QEvent::Show || t == QEvent::Hide)))
    fitHeight();
  return QScrollArea::eventFilter(watched, event);
}

void PanelStrip::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fitHeight();
}

void PanelStrip::fitHeight() {
  const QScrollBar* bar = horizontalScrollBar();
  const int h = panel_->sizeHint().height() + (bar->isVisibleTo(this) ? bar->sizeHint().height() : 0);
  if (h != height() || minimumHeight() != h) setFixedHeight(h);
}

}  // namespace ui
