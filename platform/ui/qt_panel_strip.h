#pragma once
// A window's top panel of controls held at its designed size: it never gets squeezed by
// a small window. Narrower than the panel, the strip scrolls it sideways; the rest of the
// window (a grid, usually) takes whatever height is left.

#include <QScrollArea>

namespace ui {

class PanelStrip : public QScrollArea {
  Q_OBJECT
 public:
  // Takes `panel` over; its own layout gives its designed size.
  PanelStrip(QWidget* panel, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();

  QWidget* panel_;
};

}  // namespace ui
