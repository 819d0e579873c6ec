#include "analyzer/output/common_dialog.h"

#include "analyzer/ui/desktop_opener.h"
#include "common/file_checks.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>

namespace {

ui::FileDialogRequest requestOf(const DialogDefaults& d) {
  ui::FileDialogRequest r;
  r.title = d.title;
  if (!d.fileName.isEmpty()) r.initialPath = d.fileName;
  if (!d.filter.isEmpty()) r.filter = d.filter;
  if (d.filterIndex > 0) r.filterIndex = d.filterIndex;
  return r;
}

int failed(const QString& kind, const QString& why) {
  ShowMsg(kind + QStringLiteral("ｴﾗｰ"), why, ui::MsgStopOk);
  return 0;
}

int showGuide(const QString& kind, const DialogDefaults& d) {
  const QString appDir = d.appDir.isEmpty() ? QCoreApplication::applicationDirPath() + u'/' : d.appDir;
  switch (ShowGuide(appDir, d.openUrl ? d.openUrl : UrlOpener(ui::OpenWithDesktop))) {
    case GuideOutcome::Opened: return 1;
    case GuideOutcome::Missing: return 0;  // already explained, with the maker's page offered
    case GuideOutcome::Failed: break;
  }
  return failed(kind, GuidePath(appDir) + QStringLiteral(" を開けませんでした。\r\n") +
                          QStringLiteral("PDF を表示するﾌﾟﾛｸﾞﾗﾑが使えるか確認してください。"));
}

}  // namespace

int ShowCommonDialog(const QString& kindName, DialogDefaults& d) {
  const QString kind = kindName.toUpper();
  if (kind == QLatin1String("OPEN")) {
    const ui::FileDialogResult r = ui::prompter().openFiles(requestOf(d));
    if (r.cancelled || r.paths.isEmpty()) return 0;
    d.fileName = r.paths.first();
    d.filterIndex = r.filterIndex;
    return 1;
  }
  if (kind == QLatin1String("SAVE")) {
    for (;;) {
      const ui::FileDialogResult r = ui::prompter().saveFile(requestOf(d));
      if (r.cancelled || r.paths.isEmpty()) return 0;
      const QString path = r.paths.first();
      int answer = ui::ButtonYes;
      if (FileExists(path))
        answer = ShowMsg(QStringLiteral("ﾌｧｲﾙ確認"), path + QStringLiteral("\r\nを上書きしますか？"), ui::MsgAskYesNoCancel);
      if (answer == ui::ButtonNo) {
        d.fileName = path;  // the dialog comes back where the user was
        continue;
      }
      if (answer != ui::ButtonYes) return 0;
      d.fileName = path;
      d.filterIndex = r.filterIndex;
      return 1;
    }
  }
  if (kind == QLatin1String("COLOR")) return ui::prompter().chooseColor(d.color) ? 1 : 0;
  if (kind == QLatin1String("FONT")) return ui::prompter().chooseFont(d.font) ? 1 : 0;
  if (kind == QLatin1String("HELP")) return showGuide(kind, d);
  if (kind == QLatin1String("PRINTER")) {
    if (!d.printer) return failed(kind, QStringLiteral("印刷先が指定されていません。"));
    return ui::prompter().choosePrinter(*d.printer) ? 1 : 0;
  }
  return failed(kindName, QStringLiteral("この種類のダイアログはありません。(") + kindName + u')');
}
