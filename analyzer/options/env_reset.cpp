#include "analyzer/options/env_reset.h"

#include "common/settings_store.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

const QStringList& ResetSections() {
  static const QStringList sections = {
      QStringLiteral("Settings"),   QStringLiteral("FieldItem"),  QStringLiteral("ColWidth"),
      QStringLiteral("ColWidth2"),  QStringLiteral("PrivateIP"),  QStringLiteral("IPaddress"),
      QStringLiteral("Syukei"),     QStringLiteral("TargetURL"),  QStringLiteral("TargetURL2"),
      QStringLiteral("TargetURL3"), QStringLiteral("TargetURL4"), QStringLiteral("CSVList")};
  return sections;
}

QString ResetSurvivorsText() {
  return QStringLiteral(
      "次の設定は消えずに残ります。\r\n"
      "・「ﾛｸﾞ集計ｵﾌﾟｼｮﾝ」の「ログ読込対象外を指定」（次の読込も同じ行を捨てます）\r\n"
      "・ﾛｸﾞ一覧の「指定URL：」の履歴\r\n"
      "・設定ﾌｧｲﾙの [Import] の TimeZone\r\n"
      "・「ｻｰﾊﾞｰに接続」の最近のｻｰﾊﾞｰ（保存したﾊﾟｽﾜｰﾄﾞはｷｰﾘﾝｸﾞに残ります）\r\n"
      "・変換ﾌﾟﾛｸﾞﾗﾑの設定");
}

bool ResetEnvironment(SettingsStore& store) {
  const int answer = ShowMsg(QStringLiteral("環境設定初期化"),
                             QStringLiteral("環境設定ﾃﾞｰﾀ（設定ﾌｧｲﾙ）を削除し、ｱﾌﾟﾘｹｰｼｮﾝを終了します。") +
                                 QStringLiteral("\r\n\r\n") + ResetSurvivorsText(),
                             ui::MsgAskOkCancel);
  if (answer != ui::ButtonOk) return false;
  for (const QString& section : ResetSections()) store.deleteSection(section);
  if (store.sync()) return true;
  // Ending now would leave the old settings on disk for the next start.
  ShowMsg(QStringLiteral("環境設定初期化"),
          QStringLiteral("環境設定ﾌｧｲﾙを書き込めませんでした。設定は初期化されていません。\r\n") + store.filePath(),
          ui::MsgWarnOk);
  return false;
}
