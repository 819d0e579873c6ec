#include "analyzer/options/options_saved.h"

#include "common/show_msg.h"

void ShowOptionsSaved(bool written, const QString& storePath) {
  if (written) {
    ShowMsg(QStringLiteral("更新完了"), QStringLiteral("新しい設定は、次回呼出から有効です。"), ui::MsgInfoOk);
    return;
  }
  ShowMsg(QStringLiteral("保存ｴﾗｰ"),
          QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした。") + QStringLiteral("\r\n") + storePath +
              QStringLiteral("\r\n新しい設定は、今回の実行中のみ有効です。"),
          ui::MsgWarnOk);
}
