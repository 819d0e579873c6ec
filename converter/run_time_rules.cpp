#include "converter/run_time_rules.h"

#include "common/show_msg.h"
#include "converter/conv_settings.h"

namespace conv {
namespace {

void tellNotATime() {
  ShowMsg(QStringLiteral("Tavrin Convert"), QStringLiteral("ここには時刻を入力してください。"), ui::MsgOk);
}

}  // namespace

QString w3cTimeTip() { return QStringLiteral("W3C拡張形式の場合は午前9時以降にして下さい．"); }

RunTimeBox ChkW3CTime(const QString& boxText, int iis4Type, const QTime& convtime) {
  const QTime t = readTimeText(boxText).value_or(convtime);
  const QTime nine(9, 0);
  RunTimeBox box{boxText, {}};
  if (iis4Type >= 4 && iis4Type <= 6) {
    box.tip = w3cTimeTip();
    if (t < nine) box.text = QStringLiteral("9:30");
  } else if (t >= nine) {
    box.text = QStringLiteral("3:00");
  }
  return box;
}

bool isRunTimeText(const QString& text) { return text.contains(u':') && readTimeText(text).has_value(); }

bool runTimeEntered(const QString& text) {
  if (isRunTimeText(text)) return true;
  tellNotATime();
  return false;
}

QString runTimeLeft(const QString& text) {
  if (isRunTimeText(text)) return text;
  tellNotATime();
  return QStringLiteral("3:00");
}

}  // namespace conv
