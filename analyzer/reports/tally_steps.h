#pragma once
// The steps of a tally window's run, each under the run-time error report: Retry runs a
// failed step again, Ignore goes on with the next step, Abort closes the window, and any
// other answer ends the run.

#include "analyzer/store/guarded_step.h"

#include <QDialog>
#include <QMetaObject>

class TallySteps {
 public:
  explicit TallySteps(QDialog& window) : window_(window) {}

  // Runs `work`; false when the run ends here.
  template <class Work>
  bool operator()(Work&& work) {
    if (closing_) return false;
    switch (store::guarded(work, error_)) {
      case store::StepEnd::Done:
      case store::StepEnd::Skipped: return true;
      case store::StepEnd::GiveUp:
        closing_ = true;
        QMetaObject::invokeMethod(&window_, &QDialog::reject, Qt::QueuedConnection);
        return false;
      case store::StepEnd::PassOn: return false;
    }
    return false;
  }

 private:
  QDialog& window_;
  store::StepError error_;
  bool closing_ = false;
};
