#pragma once
// The work list of a manual conversion run and its run, one conversion after another.

#include "converter/convlog_runner.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace conv {

struct WorkList {
  QStringList paths;  // in the order they are converted
  QString refusal;    // why nothing can run ("実行不可"); empty when the list is good
};

// "全て" (`all`): the one path folder part + the pattern of `fileKind`, refused for
// "全ﾌｧｲﾙ (*.*)". "個別選択": folder part + each of `selectedNames`, in the order given;
// refused when none is selected.
WorkList manualWorkList(const QString& folder, bool all, int fileKind, const QStringList& selectedNames);

// Runs one conversion per path, each ended before the next starts, and returns at once:
// `each` hears every result as soon as it is there, `finished` comes after the last.
void runWorkList(ConvlogRunner& runner, int convKind, int type, const QString& outDir, const QStringList& paths,
                 std::function<void(const RunResult&)> each, std::function<void()> finished);

}  // namespace conv
