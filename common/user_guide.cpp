#include "common/user_guide.h"

#include "common/file_checks.h"
#include "common/maker_info.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

QString GuideFileName() { return QStringLiteral("tavrin.pdf"); }

QString GuidePath(const QString& appDir) { return appDir + GuideFileName(); }

QString MakerUrl() { return QString::fromUtf8(kMakerUrl); }

GuideOutcome ShowGuide(const QString& appDir, const UrlOpener& open) {
  const QString path = GuidePath(appDir);
  if (FileExists(path)) return open(QUrl::fromLocalFile(path)) ? GuideOutcome::Opened : GuideOutcome::Failed;
  const QString text = QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙ（") + GuideFileName() +
                       QStringLiteral("）が見つかりません。\r\n\r\n") + MakerUrl() +
                       QStringLiteral(" からﾀﾞｳﾝﾛｰﾄﾞできます。接続しますか？");
  if (ShowMsg(QStringLiteral("ｴﾗｰ"), text, 24) == ui::ButtonYes) open(QUrl(MakerUrl()));
  return GuideOutcome::Missing;
}
