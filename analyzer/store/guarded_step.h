#pragma once
// Running one step of a long loop under the run-time error report: Retry runs it again,
// Ignore goes on after it, Abort ends the run, and any other answer passes the error on.

#include "logformats/line_reader.h"
#include "analyzer/store/log_parser.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "platform/db/engine.h"

#include <QString>
#include <exception>

namespace store {

enum class StepEnd { Done, Skipped, GiveUp, PassOn };

// What failed in a step; a step throws one to report a failure of its own.
using StepError = RunFailure;

// Turns whatever a step threw into a reason and an error code.
inline StepError describeCurrentException() {
  try {
    throw;
  } catch (const db::DbError& e) {
    return {e.text(), ErrorCode::engine(e.code())};
  } catch (const LogFileError& e) {
    return {e.description, e.code};
  } catch (const logformats::LineReader::ReadError& e) {
    return {e.text, run_error::ReadFailed};
  } catch (const StepError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return {QStringLiteral("メモリが不足しています。"), run_error::OutOfMemory};
  } catch (const std::exception& e) {
    return {QString::fromLocal8Bit(e.what()), run_error::Internal};
  }
}

inline StepEnd answerOf(int report) {
  switch (report) {
    case ErrRetry: return StepEnd::Done;  // caller repeats
    case ErrSkip: return StepEnd::Skipped;
    case ErrGiveUp: return StepEnd::GiveUp;
    default: return StepEnd::PassOn;
  }
}

// Runs `step` until it succeeds or the user answers otherwise than Retry. On PassOn,
// `error` holds what failed. A run of many steps uses GuardedRun (guarded_run.h).
template <class Step>
StepEnd guarded(Step&& step, StepError& error) {
  for (;;) {
    try {
      step();
      return StepEnd::Done;
    } catch (...) {
      error = describeCurrentException();
    }
    const int answer = RunErrReport(error);
    if (answer == ErrRetry) continue;
    return answerOf(answer);
  }
}

}  // namespace store
