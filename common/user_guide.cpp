#include "common/user_guide.h"

#include "common/file_checks.h"
#include "common/maker_info.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFileInfo>

QString GuideFileName() { return QStringLiteral("tavrin.pdf"); }

QStringList GuidePlaces(const QString& appDir) {
  return {appDir + GuideFileName(),
          QDir::cleanPath(appDir + QStringLiteral("../share/doc/tavrin/") + GuideFileName())};
}

QString GuidePath(const QString& appDir) {
  const QStringList places = GuidePlaces(appDir);
  // A quiet look: a missing documentation folder is no error, only not the place.
  for (const QString& p : places)
    if (QFileInfo(p).isFile()) return p;
  return places.first();
}

QString MakerUrl() { return QString::fromUtf8(kMakerUrl); }

GuideOutcome ShowGuide(const QString& appDir, const UrlOpener& open) {
  const QString path = GuidePath(appDir);
  if (FileExists(path)) return open(QUrl::fromLocalFile(path)) ? GuideOutcome::Opened : GuideOutcome::Failed;
  const QString text = QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙ（") + GuideFileName() +
                       QStringLiteral("）が見つかりません。\r\n\r\n") + MakerUrl() +
                       QStringLiteral(" からﾀﾞｳﾝﾛｰﾄﾞできます。接続しますか？");
  if (ShowMsg(QStringLiteral("ｴﾗｰ"), text, ui::MsgAskYesNo) == ui::ButtonYes && !open(QUrl(MakerUrl())))
    ShowMsg(QStringLiteral("ｴﾗｰ"), CannotOpenText(MakerUrl()), ui::MsgStopOk);
  return GuideOutcome::Missing;
}

GuideOutcome OpenGuide(const QString& appDir, const UrlOpener& open) {
  const GuideOutcome outcome = ShowGuide(appDir, open);
  if (outcome == GuideOutcome::Failed) ShowMsg(QStringLiteral("ｴﾗｰ"), CannotOpenText(GuidePath(appDir)), ui::MsgStopOk);
  return outcome;
}

QString CannotOpenText(const QString& fileOrAddress) {
  return fileOrAddress + QStringLiteral(" を開くプログラムを起動できません。\r\n") +
         QStringLiteral("表示できるﾌﾟﾛｸﾞﾗﾑで直接開いてください。");
}
