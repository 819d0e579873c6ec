#include "converter/manual_work.h"

#include "converter/file_kinds.h"

namespace conv {

QString folderPart(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

WorkList manualWorkList(const QString& folder, bool all, int fileKind, const QStringList& selectedNames) {
  WorkList w;
  if (all) {
    if (fileKind < 0 || fileKind >= kAllFilesKind) {
      w.refusal = QStringLiteral("全ﾌｧｲﾙでは処理はできません");
      return w;
    }
    w.paths << folderPart(folder) + kindPattern(fileKind);
    return w;
  }
  if (selectedNames.isEmpty()) {
    w.refusal = QStringLiteral("ﾌｧｲﾙが選択されていません");
    return w;
  }
  for (const QString& name : selectedNames) w.paths << folderPart(folder) + name;
  return w;
}

void runWorkList(ConvlogRunner& runner, int convKind, int type, const QString& outDir, const QStringList& paths,
                 const std::function<void(const RunResult&)>& each) {
  for (const QString& path : paths) {
    const RunResult r = runner.run(convKind, type, outDir, path);
    if (each) each(r);
  }
}

}  // namespace conv
