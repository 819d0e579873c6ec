#pragma once
// The steps of a tally window's run, each under the run-time error report: Retry runs a
// failed step again, Ignore goes on with the next step, Abort closes the window, and any
// other answer ends the run.

#include "analyzer/store/guarded_step.h"

#include <QDialog>
#include <QMetaObject>
#include <exception>

class TallySteps {
 public:
  explicit TallySteps(QDialog& window) : window_(window) {}

  // What follows a step that failed on a worker and came back with its error.
  enum class After { Retry, Next, End };

  // Runs `work`; false when the run ends here.
  template <class Work>
  bool operator()(Work&& work) {
    if (closing_) return false;
    switch (store::guarded(work, error_)) {
      case store::StepEnd::Done:
      case store::StepEnd::Skipped: return true;
      case store::StepEnd::GiveUp:
        giveUp();
        return false;
      case store::StepEnd::PassOn: return false;
    }
    return false;
  }

  // Reports what a step run on a worker threw and asks what to do, as a step run here would.
  After failed(std::exception_ptr error) {
    if (closing_ || !error) return After::End;
    try {
      std::rethrow_exception(error);
    } catch (...) {
      error_ = store::describeCurrentException();
    }
    const int answer = RunErrReport(error_);
    if (answer == ErrRetry) return After::Retry;
    switch (store::answerOf(answer)) {
      case store::StepEnd::Skipped: return After::Next;
      case store::StepEnd::GiveUp: giveUp(); return After::End;
      default: return After::End;
    }
  }

 private:
  void giveUp() {
    closing_ = true;
    QMetaObject::invokeMethod(&window_, &QDialog::reject, Qt::QueuedConnection);
  }

  QDialog& window_;
  store::StepError error_;
  bool closing_ = false;
};
