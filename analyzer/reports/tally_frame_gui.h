#pragma once
// The frame the tally grid windows share: the period and status labels, the target URL
// selector with its own history, "再実行", "出力", "閉じる", the grid, the run cycle, the
// descending-first header sort, and the size kept in the settings.
//
// A run's query goes to a worker; the window stays shown and modal meanwhile, with what
// must not run turned off, and takes the result in a slot. "閉じる" breaks a run off.

#include "analyzer/browse/browse_state.h"
#include "analyzer/reports/tally_run.h"
#include "analyzer/reports/tally_steps.h"
#include "analyzer/reports/target_url_gui.h"
#include "analyzer/reports/tally_window.h"
#include "analyzer/ui/busy_controls.h"
#include "analyzer/ui/worker_fetch.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class LogGridModel;
class MainWindowHost;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class UrlHeaderView;

class TallyFrame : public QDialog {
  Q_OBJECT
 public:
  TallyFrame(TallyReport report, MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr);
  ~TallyFrame() override;

  // What runs the query on the worker; tests put a slow one in its place.
  using Opener = std::function<std::unique_ptr<db::RecordSet>(db::Database&, const TallySpec&,
                                                              sys::BackgroundTask::Stop&)>;

  // The opening steps: history, requested target, period label, size. The first run
  // starts once the window is shown.
  void start();
  // "再実行": starts a run with the current selections; the result comes back to the window.
  void Jiko();
  // From start() until the first run, and while a run's query is on the worker.
  bool busy() const { return firstRunPending_ || fetch_.busy(); }
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  void GridResize();
  void sortByColumn(int column);
  // "出力": the output choice, then the hard copy or the CSV of every column.
  void output();

  TallyReport report() const { return report_; }
  QString query() const { return query_; }
  qint64 rowCount() const { return rows_; }
  QStringList urlHistory() const { return target_->history(); }
  QTableView* grid() const { return DBGrid1; }
  LogGridModel* model() const { return model_; }

  QWidget* Picture1 = nullptr;
  QLabel* lbYobi = nullptr;
  QLabel* Label1_0 = nullptr;  // status label
  QLabel* Label1_1 = nullptr;
  QComboBox* cmbTarget0 = nullptr;
  QPushButton* cmdSh = nullptr;
  QPushButton* cmdPrn = nullptr;
  QLabel* Label1_2 = nullptr;
  QComboBox* cmbTarget1 = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  // The bucket of the URL by date cross tally; the others have none.
  virtual int bucket() const { return 0; }
  // Where a window puts a control of its own in the top panel.
  QGridLayout* panelLayout() const { return panel_; }
  // A control of a window's own that must be off while a run is busy.
  void addBusyControl(QWidget* w) { busy_.add(w); }
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void runQuery(const TallySpec& spec, int viewKind);
  void queryDone(const TallySpec& spec, int viewKind, std::exception_ptr error,
                 std::unique_ptr<db::RecordSet> rs);
  void showResult(int viewKind);
  void targetChosen(int index);
  void columnResized(int column, int oldSize, int newSize);
  void applyCaptions();
  void saveOnClose();
  double dpi() const;

  TallyReport report_;
  TallyWindowKeys keys_;
  MainWindowHost& host_;
  BrowseState& state_;
  std::unique_ptr<db::Database> db_;
  LogGridModel* model_ = nullptr;
  QTableView* DBGrid1 = nullptr;
  QGridLayout* panel_ = nullptr;
  UrlHeaderView* urlHeader_ = nullptr;  // the URL headings of the address by URL cross tab
  std::unique_ptr<TargetUrlSelector> target_;
  QString query_;
  qint64 rows_ = 0;
  std::vector<int> widths_;      // twips, 0 = the grid's own
  std::vector<int> directions_;  // of the next header click
  bool widthsReady_ = false;
  bool applyingWidths_ = false;
  bool shown_ = false;
  bool defaultArmed_ = false;
  bool closed_ = false;
  bool firstRunPending_ = false;
  ui::BusyControls busy_;
  Opener opener_;
  TallySteps steps_{*this};
  ui::WorkerFetch fetch_;  // the tally query while it runs
};
