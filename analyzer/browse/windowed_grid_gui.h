#pragma once
// A grid over a LogGridModel of any length: the table view beside a scroll bar over all
// the rows. Above the model's row window the view's own scroll bar gives way to this one;
// scrolling, the wheel and the keyboard move the window under the view as they go, and the
// current row keeps its absolute row number across each move. Below it the view is left
// exactly as it is.

#include <QWidget>

class LogGridModel;
class QScrollBar;
class QTableView;

class WindowedGrid : public QWidget {
  Q_OBJECT
 public:
  // Takes `view`, whose model is `model`, into itself.
  WindowedGrid(QTableView* view, LogGridModel* model, QWidget* parent = nullptr);

  QTableView* view() const { return view_; }
  // The scroll bar over all rows; shown while the rows exceed the window.
  QScrollBar* scrollBar() const { return bar_; }

  // The absolute row at the top of the view.
  qint64 topRow() const;
  // The absolute current row; -1 when there is none.
  qint64 currentRow() const { return current_; }
  int rowsInView() const;

  // Puts absolute row `row` at the top, as far as the rows reach.
  void scrollToRow(qint64 row);
  void scrollBy(qint64 rows);
  void scrollToEnd();
  // Makes absolute row `row` the current (and selected) row and brings it into view.
  void setCurrentRow(qint64 row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool windowed() const;
  void showTop(qint64 top);
  void follow();  // the bars after the rows or the view's geometry changed
  void viewScrolled(int local);
  void currentChanged();
  void restoreCurrent();
  void restarted();

  QTableView* view_;
  LogGridModel* model_;
  QScrollBar* bar_;
  qint64 current_ = -1;
  bool syncing_ = false;
  bool barShown_ = false;
};
