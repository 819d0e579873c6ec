/*
 * Waits on Verchk's callback by serving events, returning the reported version, or -1 if none
 * arrives within timeout plus five seconds.
 */
#pragma once
// The version probe's answer, waited for here.

#include "converter/version_check.h"

#include <QTest>

#include <optional>

inline double probeNow(const QString& exe, int timeoutMs = 5000) {
  std::optional<double> answer;
  conv::Verchk(exe, [&](double v) { answer = v; }, timeoutMs);
  QTest::qWaitFor([&] { return answer.has_value(); }, timeoutMs + 5000);
  return answer.value_or(-1);
}
