#pragma once
// A layout for a window's top panel that wraps its controls onto more lines as the window
// narrows (PlacePanel), and asks for the height that takes, so every control stays whole.

#include "analyzer/browse/panel_flow.h"

#include <QLayout>
#include <vector>

class PanelFlowLayout : public QLayout {
 public:
  explicit PanelFlowLayout(QWidget* parent = nullptr);
  ~PanelFlowLayout() override;

  enum Flag { Side = 1, NewLine = 2, KeepWithNext = 4, Expand = 8 };  // as in PanelItem
  // `flags` say where the widget goes; its size and least width are read from the widget,
  // `width` being the least it is laid out at while it has room.
  void add(QWidget* widget, int flags = 0, int width = 0);

  void setSpacings(int horizontal, int vertical);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return int(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    PanelItem how;
  };
  // The shown items with their present sizes, and where each came from.
  QList<PanelItem> current(std::vector<QLayoutItem*>* shown = nullptr) const;
  QMargins margins() const { return contentsMargins(); }

  std::vector<Entry> items_;
  int hSpace_ = 4;
  int vSpace_ = 2;
};
