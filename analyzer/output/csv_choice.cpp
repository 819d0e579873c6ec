#include "analyzer/output/csv_choice.h"

#include "common/file_checks.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

HistoryList CsvHistory() { return {QStringLiteral("CSVList"), QStringLiteral("List"), kCsvHistorySize, Qt::CaseInsensitive}; }

QString CompleteCsvName(const QString& name) {
  if (name.isEmpty()) return name;
  if (name.size() >= 4 && name.at(name.size() - 4) == u'.') return name;
  return name + QStringLiteral(".csv");
}

QString CsvTargetPath(const QString& name, const QString& csvDir) {
  if (!SplitPath(name, 0).isEmpty()) return name;
  QString dir = csvDir;
  if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
  return dir + name;
}

CsvConfirm ConfirmCsvTarget(QStringList& history, const QString& name, const QString& csvDir) {
  CsvConfirm c;
  if (name.isEmpty()) {
    ShowMsg(QStringLiteral("実行不可"), QStringLiteral("ﾌｧｲﾙ名が未設定です。"), ui::MsgStopOk);
    c.focusName = true;
    return c;
  }
  CsvHistory().add(history, name);
  c.target = CsvTargetPath(name, csvDir);
  if (ShowMsg(QStringLiteral("確認"), c.target + QStringLiteral("に出力します。\r\nCSV書出時、ESCｷｰで中止。"), ui::MsgAskYesNo) !=
      ui::ButtonYes)
    return c;
  if (FileExists(c.target) &&
      ShowMsg(QStringLiteral("確認"), QStringLiteral("上書きしますか？"), ui::MsgAskYesNo) != ui::ButtonYes) {
    c.focusName = true;
    return c;
  }
  c.accepted = true;
  return c;
}

QString CsvDialogFilter() {
  return QStringLiteral("CSV型式 (*.csv)|*.csv|ﾃｷｽﾄ型式 (*.txt)|*.txt|全ての型式 (*.*)|*.*");
}
