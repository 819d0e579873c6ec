#pragma once
// Running one step of a long loop under the run-time error report: Retry runs it again,
// Ignore goes on after it, Abort ends the run, and any other answer passes the error on.

#include "analyzer/store/line_reader.h"
#include "analyzer/store/log_parser.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "platform/db/engine.h"

#include <QString>
#include <exception>

namespace store {

enum class StepEnd { Done, Skipped, GiveUp, PassOn };

struct StepError {
  QString description;
  int code = 0;
};

// Turns whatever a step threw into a description and an error number.
inline StepError describeCurrentException() {
  try {
    throw;
  } catch (const db::DbError& e) {
    return {e.text(), e.code()};
  } catch (const LogFileError& e) {
    return {e.description, e.code};
  } catch (const LineReader::ReadError& e) {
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
// `error` holds what failed.
template <class Step>
StepEnd guarded(Step&& step, StepError& error) {
  for (;;) {
    try {
      step();
      return StepEnd::Done;
    } catch (...) {
      error = describeCurrentException();
    }
    const int answer = RunErrReport(error.description);
    if (answer == ErrRetry) continue;
    return answerOf(answer);
  }
}

}  // namespace store
