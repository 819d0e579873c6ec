/*
 * A progress dialog that builds an HTML report on a worker thread through fetch_, then saves it.
 * start, called after construction, opens a separate database connection in the work and runs
 * CollectReport. Each progress call is queued back to step on the window's thread. finished then
 * reports a failure or writes the file with SaveReport. reject and the destructor both stop the
 * work.
 */
#include "analyzer/reports/frmReport.h"

#include "analyzer/browse/view_span.h"
#include "analyzer/reports/report_file.h"
#include "common/show_msg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by the finished step count; step only shows a text while that count is inside this
// table.
const char* const kStepTexts[] = {"日時別に数えています", "ｻｰﾋﾞｽ状態を数えています", "対象URLを数えています",
                                  "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽを数えています", "失敗した対象URLを数えています"};

}  // namespace

frmReport::frmReport(ReportJob job, QWidget* parent) : QDialog(parent), job_(std::move(job)) {
  setWindowTitle(QStringLiteral("HTMLﾚﾎﾟｰﾄ出力"));
  label_ = new QLabel(QStringLiteral("ﾚﾎﾟｰﾄを作成しています..."), this);
  bar_ = new QProgressBar(this);
  // Five steps to begin with, matching the texts, until step sets the real maximum.
  bar_->setRange(0, 5);
  stop_ = new QPushButton(QStringLiteral("中止"), this);
  connect(stop_, &QPushButton::clicked, this, &frmReport::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(stop_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setMinimumWidth(420);
}

// Stops the work so it cannot outlive the dialog.
frmReport::~frmReport() { fetch_.stop(); }

void frmReport::start() {
  auto report = std::make_shared<ReportData>();
  // The work gets copies and a shared result, not the dialog's members; self guards the queued
  // calls against a dialog already deleted.
  const ReportJob job = job_;
  QPointer<frmReport> self(this);
  fetch_.start(
      [job, report, self](sys::BackgroundTask::Stop& stop) {
        auto database = job.source.openForReading();
        // While this scope lives, a requested stop interrupts a running query on this connection.
        const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, database->interrupter());
        *report = CollectReport(*database, job.request, [&](int done, int steps) {
          // The window's thread shows the step; a stop asked meanwhile ends the run.
          QMetaObject::invokeMethod(
              self, [self, done, steps] { if (self) self->step(done, steps); }, Qt::QueuedConnection);
          // The returned flag lets CollectReport end early once a stop was asked.
          return stop.requested();
        });
        database->close();
      },
      [this, report](std::exception_ptr error) { finished(error, report); });
}

void frmReport::step(int done, int steps) {
  bar_->setMaximum(steps);
  bar_->setValue(done);
  if (done >= 0 && done < int(std::size(kStepTexts))) label_->setText(QString::fromUtf8(kStepTexts[done]) + QStringLiteral("..."));
}

void frmReport::finished(std::exception_ptr error, const std::shared_ptr<ReportData>& report) {
  QString why;
  try {
    // The error is rethrown only to get its text; with no error, why stays empty.
    if (error) std::rethrow_exception(error);
  } catch (const db::DbError& e) {
    why = e.text();
  } catch (const std::exception& e) {
    why = QString::fromLocal8Bit(e.what());
  }
  // The report is saved only after a clean collection; an empty string back means it was written.
  if (why.isEmpty()) why = SaveReport(job_.outPath, *report, false);
  if (!why.isEmpty()) {
    ShowMsg(QStringLiteral("HTMLﾚﾎﾟｰﾄ出力"), QStringLiteral("ﾚﾎﾟｰﾄを作成できませんでした。\r\n") + why, ui::MsgStopOk);
    // The base reject is called, so the finished fetch is not stopped again.
    QDialog::reject();
    return;
  }
  bar_->setValue(bar_->maximum());
  accept();
}

void frmReport::reject() {
  // "中止" or Esc: the running query is broken off; nothing is written.
  fetch_.stop();
  QDialog::reject();
}
