#include "analyzer/store/guarded_run.h"

#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

RunResult RunCatchingFailure(const std::function<RunResult()>& run) {
  try {
    return run();
  } catch (...) {
    const store::StepError error = store::describeCurrentException();
    RunResult r;
    r.end = RunEnd::Failed;
    r.description = error.text();
    r.errorCode = error.code;
    return r;
  }
}

namespace store {

GuardedRun::GuardedRun(Session& session, ImportObserver& observer, RunSource source)
    : session_(session), observer_(observer), source_(source), busy_(observer) {
  session_.cancelFlag = false;
}

RunResult GuardedRun::run(Session& session, ImportObserver& observer, RunSource source,
                          const std::function<void(GuardedRun&)>& body) {
  return RunCatchingFailure([&] {
    GuardedRun guard(session, observer, source);
    try {
      body(guard);
    } catch (const Ended& e) {
      // The body's own state (open files and databases) has been put away on the way here.
      // Either way the failure that ended the run goes with it: whoever reports the end
      // (the batch command line) has a reason to give.
      guard.result_.end = e.how == StepEnd::GiveUp ? RunEnd::Aborted : RunEnd::Failed;
      guard.result_.description = guard.error_.text();
      guard.result_.errorCode = guard.error_.code;
      return guard.result_;
    }
    guard.result_.end = session.cancelFlag ? RunEnd::Stopped : RunEnd::Completed;
    return guard.result_;
  });
}

bool GuardedRun::settle(StepEnd e) {
  if (e == StepEnd::GiveUp || e == StepEnd::PassOn) throw Ended{e};
  return e == StepEnd::Done;
}

bool GuardedRun::retryAfter(const StepError& failure) {
  error_ = failure;
  const int answer = RunErrReport(error_);
  if (answer == ErrRetry) return true;
  settle(answerOf(answer));
  return false;
}

void GuardedRun::passOn() {
  throw Ended{StepEnd::PassOn};
}

bool GuardedRun::stopConfirmed() {
  if (observer_.stopRequested()) session_.cancelFlag = true;
  if (!session_.cancelFlag) return false;
  const QString question = source_ == RunSource::Logs ? QStringLiteral("Log読込を中止しますか？")
                                                      : QStringLiteral("mdb読込を中止しますか？");
  if (ShowMsg(QStringLiteral("読込中止"), question, ui::MsgAskYesNo) == ui::ButtonYes) return true;
  observer_.stopDeclined();
  session_.cancelFlag = false;
  observer_.letEventsRun();
  return false;
}

void GuardedRun::beginProgress() {
  observer_.begin();
  busy_.shown = true;
  observer_.setLabel2(QStringLiteral("読込ﾌｧｲﾙ数"));
}

QString GuardedRun::readingText(const QString& path) {
  return path + QStringLiteral(" 読込中......");
}

void GuardedRun::showFile(const QString& path, int i, int n) {
  const QString of = FormatCount(i) + QStringLiteral("／") + FormatCount(n);
  observer_.setLabel1(readingText(path));
  observer_.setLabel2(QStringLiteral("読込ﾌｧｲﾙ数　") + of);
  observer_.setCaption((source_ == RunSource::Logs ? QStringLiteral("Logﾃﾞｰﾀ読込中.... (")
                                                   : QStringLiteral("mdbﾃﾞｰﾀ読込中.... (")) +
                       of + QStringLiteral(")"));
  observer_.letEventsRun();
}

void GuardedRun::showIndexing() {
  observer_.setLabel1(QStringLiteral("....ｲﾝﾃﾞｯｸｽ構築中....しばらくお待ち下さい"));
  observer_.letEventsRun();
}

}  // namespace store
