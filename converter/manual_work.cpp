/*
 * Turns the manual choice into a list of paths or a refusal, then converts the paths strictly one
 * after another. The run keeps its state in one shared WorkRun, and each conversion's callback
 * starts the next one.
 */
#include "converter/manual_work.h"

#include "common/text_utils.h"
#include "converter/file_kinds.h"

#include <memory>

namespace conv {

WorkList manualWorkList(const QString& folder, bool all, int fileKind, const QStringList& selectedNames) {
  WorkList w;
  if (all) {
    // Only kinds 0 to kAllFilesKind−1 carry a pattern; a negative kind or the all-files kind is
    // refused.
    if (fileKind < 0 || fileKind >= kAllFilesKind) {
      w.refusal = QStringLiteral("全ﾌｧｲﾙでは処理はできません");
      return w;
    }
    // One path carrying the kind's wildcard pattern, so the whole kind goes to a single
    // conversion.
    w.paths << WithSlash(folder) + kindPattern(fileKind);
    return w;
  }
  if (selectedNames.isEmpty()) {
    w.refusal = QStringLiteral("ﾌｧｲﾙが選択されていません");
    return w;
  }
  for (const QString& name : selectedNames) w.paths << WithSlash(folder) + name;
  return w;
}

namespace {

// The run's shared state; next is the index of the path to start.
struct WorkRun {
  ConvlogRunner& runner;
  int kind, type;
  QString outDir;
  QStringList paths;
  std::function<void(const RunResult&)> each;
  std::function<void()> finished;
  qsizetype next = 0;
};

void runNext(const std::shared_ptr<WorkRun>& w) {
  if (w->next >= w->paths.size()) {
    // An empty list calls finished at once.
    if (w->finished) w->finished();
    return;
  }
  // The index is advanced before start, so the callback's runNext takes the following path.
  const QString path = w->paths[w->next++];
  // The callback holds the shared_ptr, which keeps the WorkRun alive until the last conversion has
  // reported.
  w->runner.start(w->kind, w->type, w->outDir, path, [w](const RunResult& r) {
    if (w->each) w->each(r);
    // `each` hears a result before the next conversion starts.
    runNext(w);
  });
}

}  // namespace

void runWorkList(ConvlogRunner& runner, int convKind, int type, const QString& outDir, const QStringList& paths,
                 std::function<void(const RunResult&)> each, std::function<void()> finished) {
  runNext(std::make_shared<WorkRun>(
      WorkRun{runner, convKind, type, outDir, paths, std::move(each), std::move(finished)}));
}

}  // namespace conv
