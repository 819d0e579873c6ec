#pragma once
// The weekday and hour tally: two bar charts with their values, totals or averages per
// day, for the view and target URL of the list window that opened it. The count runs on
// a worker while the window stays shown and modal; "閉じる" breaks it off.

#include "analyzer/browse/browse_state.h"
#include "analyzer/reports/tally_steps.h"
#include "analyzer/reports/target_url_gui.h"
#include "analyzer/reports/weekday_hour.h"
#include "analyzer/ui/busy_controls.h"
#include "analyzer/ui/worker_fetch.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class BarChart;
class MainWindowHost;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSyukeiG : public QDialog {
 public:
  frmSyukeiG(MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr);
  ~frmSyukeiG() override;

  // What counts on the worker; tests put a slow one in its place.
  using Counter = std::function<WeekdayHourTally(db::Database&, const QString& where, sys::BackgroundTask::Stop&)>;

  // The opening steps; the first run starts once the window is shown.
  void start();
  // "再実行": clears and starts a count; the figures are drawn when it comes back.
  void Jiko();
  // From start() until the first run, and while a count is on the worker.
  bool busy() const { return firstRunPending_ || fetch_.busy(); }
  void setCounter(Counter counter) { counter_ = std::move(counter); }
  // "出力": the output choice, then the hard copy or the window's own CSV file.
  void output();
  QStringList urlHistory() const { return target_->history(); }
  const WeekdayHourTally& tally() const { return tally_; }
  // Whether the labels and bars hold the figures of a run (else they are empty).
  bool hasFigures() const { return hasFigures_; }

  QLabel* lbYobi = nullptr;
  BarChart* weekdayChart = nullptr;  // Picture1(1)
  BarChart* hourChart = nullptr;     // Picture1(0)
  std::array<QLabel*, 7> lbCnt{};
  std::array<QLabel*, 24> lbCnt2{};
  QLabel* lbAv = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1_1 = nullptr;  // "指定URL："
  QComboBox* cmbTarget0 = nullptr;
  QComboBox* cmbTarget1 = nullptr;
  QRadioButton* Option1_0 = nullptr;  // totals
  QRadioButton* Option1_1 = nullptr;  // averages
  QPushButton* cmdSh = nullptr;
  QPushButton* cmdPrn = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void runCount(const QString& where, bool average);
  void countDone(const QString& where, bool average, std::exception_ptr error,
                 std::optional<WeekdayHourTally> counted);
  void targetChosen(int index);
  void writeCsv(const QString& path, bool heading);
  void showTally();
  void clearTally();
  QRect twips(int x, int y, int w, int h) const;

  MainWindowHost& host_;
  BrowseState& state_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<TargetUrlSelector> target_;
  WeekdayHourTally tally_;
  ViewSpanInfo runSpan_;  // of the run under way or last shown
  bool hasFigures_ = false;
  bool shown_ = false;
  bool closed_ = false;
  bool firstRunPending_ = false;
  ui::BusyControls busy_;
  Counter counter_;
  TallySteps steps_{*this};
  ui::WorkerFetch fetch_;  // the count while it runs
};
