#pragma once
// The grid of a cross tab: its first columns (the row headings) stay in view while the
// rest scrolls sideways. They are a second view over the same model and selection, laid
// over the left edge of the grid, as high as the grid's viewport whatever the window does.
//
// The columns scroll one at a time with the first scrolled column always starting right
// at the frozen ones, so nothing of a column behind them shows beside them; at the right
// end the last column is whole, with room to spare after it where need be.

#include <QTableView>

#include <vector>

class FrozenGrid : public QTableView {
  Q_OBJECT
 public:
  // The first `frozen` columns stay in view.
  explicit FrozenGrid(int frozen, QWidget* parent = nullptr);
  ~FrozenGrid() override;

  void setModel(QAbstractItemModel* model) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // The view of the frozen columns.
  QTableView* frozenView() const { return overlay_; }
  // The width of the frozen columns together.
  int frozenWidth() const;

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool scrolls() const;  // there are columns besides the frozen ones
  // Where each shown scrolled column starts, from the first scrolled one.
  std::vector<int> scrolledStarts() const;
  int lastStep(const std::vector<int>& starts) const;
  void follow();  // columns, widths and selection after the model changed
  void fit();     // scroll range, offset and the frozen view after a change of size
  void align(const std::vector<int>& starts);
  void place();
  void frozenResized(int column, int oldSize, int newSize);

  QTableView* overlay_;
  int count_;
  bool fitting_ = false;
};
