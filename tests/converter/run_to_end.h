#pragma once
// For the tests that run the real convlog: starts one conversion and serves events until
// its result is in.

#include "converter/convlog_runner.h"

#include <QEventLoop>

inline conv::RunResult runToEnd(conv::ConvlogRunner& runner, int kind, int type, const QString& outDir,
                                const QString& logFile) {
  conv::RunResult result;
  bool ended = false;
  QEventLoop loop;
  runner.start(kind, type, outDir, logFile, [&](const conv::RunResult& r) {
    result = r;
    ended = true;
    loop.quit();
  });
  if (!ended) loop.exec();
  return result;
}
