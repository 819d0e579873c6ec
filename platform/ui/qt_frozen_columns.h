#pragma once
// Keeps the first columns of a table view in place while the rest scrolls sideways: a
// second view over the same model and selection, laid over the left edge of the first.

#include <QObject>

class QTableView;

namespace ui {

class FrozenColumns : public QObject {
  Q_OBJECT
 public:
  // `view` keeps its first `count` columns in view; the overlay lives as long as it.
  FrozenColumns(QTableView* view, int count);

  QTableView* overlay() const { return overlay_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();      // columns, widths and selection after the model changed
  void placeOver();   // the overlay's geometry over the frozen columns

  QTableView* view_;
  QTableView* overlay_;
  int count_;
};

}  // namespace ui
