#pragma once
// The progress window of the log import and the database merge: file counter, current
// file and row count, per-file progress, and "中止".

#include "analyzer/store/import_observer.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class PrgFrm : public QDialog, public ImportObserver {
  Q_OBJECT
 public:
  // `owner` is the window it is centred on; it is not the parent, so that disabling the
  // owner during a run leaves this window usable.
  explicit PrgFrm(QWidget* owner);
  ~PrgFrm() override;

  void begin() override;
  void end() override;
  void setCaption(const QString& text) override;
  void setLabel1(const QString& text) override;
  void setLabel2(const QString& text) override;
  void setProgressRange(int minimum, int maximum) override;
  void setProgress(int value) override;
  void setBusy(bool busy) override;
  void letEventsRun() override;
  bool stopRequested() override { return cancelFlag_; }
  void stopDeclined() override;

  QLabel* label1() const { return Label1; }
  QLabel* label2() const { return Label2; }
  QProgressBar* progressBar() const { return PrgBar; }
  QPushButton* stopButton() const { return Command1; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void onStop();

  QWidget* owner_;
  QLabel* Label2;
  QLabel* Label1;
  QProgressBar* PrgBar;
  QPushButton* Command1;
  bool cancelFlag_ = false;
  bool busy_ = false;
};
