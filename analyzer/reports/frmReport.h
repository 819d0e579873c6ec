#pragma once
// The progress window of the report command: the report's queries run on a worker while
// the window shows which part is being counted; "中止" breaks the running query off.

#include "analyzer/reports/report_data.h"
#include "analyzer/store/data_source.h"
#include "analyzer/ui/worker_fetch.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

struct ReportJob {
  DataSource source;  // the current data
  ReportRequest request;
  QString outPath;
};

class frmReport : public QDialog {
 public:
  frmReport(ReportJob job, QWidget* parent);
  ~frmReport() override;
  // Starts the run once shown; the window closes itself when it ends: accepted when the
  // file was written, rejected when stopped or failed (after saying why).
  void start();
  bool busy() const { return fetch_.busy(); }

 protected:
  void reject() override;

 private:
  void step(int done, int steps);
  void finished(std::exception_ptr error, const std::shared_ptr<ReportData>& report);

  ReportJob job_;
  ui::WorkerFetch fetch_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* stop_ = nullptr;
};
