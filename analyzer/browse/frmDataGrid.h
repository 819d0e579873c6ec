#pragma once
// The log list window: the rows of one view in a grid, narrowed by a target URL.

#include "analyzer/browse/browse_state.h"

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class MainWindowHost;
class LogGridModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class WindowedGrid;
namespace db { class Database; }
namespace sys { class BackgroundTask; }

class frmDataGrid : public QWidget {
  Q_OBJECT
 public:
  frmDataGrid(MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr);
  ~frmDataGrid() override;

  // Connects to the current database; on failure shows the "Error:" box and returns
  // false (the caller drops the window).
  bool load();
  // Runs `query` into the grid. On failure shows the error box and returns false.
  bool bindQuery(const QString& query);
  QString query() const { return query_; }

  // The view the window shows; sets its caption and frame caption.
  void setViewKind(int kind, bool okOnly);

  int GetQdat();
  // The view and target URL the window shows, as a tally or the report asks for them.
  TallyRequestInfo viewRequest();
  void GridResize();
  void lbDispUp();
  void ReadColw();
  void SaveColw();
  void cmbChk(const QString& entry);
  // "更　新": re-runs the view's query narrowed by the target URL.
  void research();
  // A header click on `column`.
  void sortByColumn(int column);
  // Collects every remaining row key now (the "move to last row" of a view opening).
  void completeCount();
  // "出力": the output choice window, then the hard copy or the CSV file.
  void output();

  qint64 rowCount() const { return rowCount_; }
  int kind() const { return kind_; }
  QStringList urlHistory() const;
  QString viewLabel() const { return viewLabel_; }
  bool isClosed() const { return closed_; }

  QTableView* grid() const { return grdDataGrid; }
  LogGridModel* model() const { return model_; }
  // The grid with its scroll bar over all rows: scrolling by absolute row numbers.
  WindowedGrid* rows() const { return rows_; }
  int rowsInView() const;

  // Controls, named as the window's users know them.
  QGroupBox* Frame1 = nullptr;
  QCheckBox* Check1 = nullptr;
  std::array<QPushButton*, 4> cmdQ{};
  QPushButton* cmdPrn = nullptr;
  QPushButton* cmdCancel = nullptr;
  QLabel* Label1_1 = nullptr;
  QComboBox* cmbTarget0 = nullptr;
  QPushButton* cmdSh = nullptr;
  QLabel* Label1_2 = nullptr;
  QComboBox* cmbTarget1 = nullptr;

 signals:
  // The count of the window's rows is final (after an opening, a re-search or a sort).
  void countFinished(qint64 rows);
  // The window is closing: work started for it stops.
  void closing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void targetChosen(int index);
  void tallyClicked(int button);
  void columnResized(int column, int oldSize, int newSize);
  void applyColumn(int column, int k);
  int contentWidth(int column) const;  // pixels the header and the first rows need
  // The last shown column takes the grid's free width; its own width is kept apart.
  int lastShownColumn() const;
  void fillLastColumn();
  void unfillLastColumn();
  void queueFill();
  bool isMinimizedWindow() const;
  double dpi() const;
  void rowsKnown(qint64 rows);
  void finished(qint64 rows);
  // Counts the rows of `query` on a worker while the grid collects their keys, so the
  // full count shows early.
  void startCount(const QString& query);
  void reportDbError(const QString& prefix, const QString& text, int code);
  bool handleKey(int key);

  MainWindowHost& host_;
  BrowseState& state_;
  std::unique_ptr<db::Database> db_;
  LogGridModel* model_ = nullptr;
  QTableView* grdDataGrid = nullptr;
  WindowedGrid* rows_ = nullptr;
  QWidget* OptPic = nullptr;

  int kind_ = ViewNone;
  QString caption_;  // the caption without its count
  QString query_;
  QString viewLabel_;
  qint64 rowCount_ = 0;
  qint64 counted_ = -1;  // the worker's count while the keys are still being collected
  int countRun_ = 0;     // which query the count in flight is for
  std::unique_ptr<sys::BackgroundTask> countTask_;
  std::vector<int> colw_;     // remembered widths in twips, 0 = the grid's own
  std::vector<int> sortDir_;  // direction of the next header click per column
  bool colwRead_ = false;
  bool applyingWidths_ = false;
  int filled_ = -1;   // the column widened to the grid's free width
  int fillBase_ = 0;  // its own width in pixels
  bool fillQueued_ = false;
  bool defaultArmed_ = false;  // Enter in a selector presses "更　新"
  bool closed_ = false;
};
