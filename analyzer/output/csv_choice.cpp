#include "analyzer/output/csv_choice.h"

#include "common/file_checks.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

namespace {
const QString kSection = QStringLiteral("CSVList");
QString key(int i) { return QStringLiteral("List") + QString::number(i); }
}  // namespace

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

bool RecordCsvName(QStringList& history, const QString& name) {
  for (const QString& h : history)
    if (h.compare(name, Qt::CaseInsensitive) == 0) return false;
  while (history.size() >= kCsvHistorySize) history.removeLast();
  history.prepend(name);
  return true;
}

QStringList ReadCsvHistory(const SettingsStore& store) {
  QStringList h;
  for (int i = 0; i < kCsvHistorySize; ++i) {
    const QString v = store.text(kSection, key(i));
    if (!v.isEmpty()) h << v;
  }
  return h;
}

void WriteCsvHistory(SettingsStore& store, const QStringList& history) {
  // Keys past the list are cleared, so a shorter list never reads back stale names.
  for (int i = 0; i < kCsvHistorySize; ++i) store.write(kSection, key(i), i < history.size() ? history[i] : QString());
}

CsvConfirm ConfirmCsvTarget(QStringList& history, const QString& name, const QString& csvDir) {
  CsvConfirm c;
  if (name.isEmpty()) {
    ShowMsg(QStringLiteral("実行不可"), QStringLiteral("ﾌｧｲﾙ名が未設定です。"), 10);
    c.focusName = true;
    return c;
  }
  RecordCsvName(history, name);
  c.target = CsvTargetPath(name, csvDir);
  if (ShowMsg(QStringLiteral("確認"), c.target + QStringLiteral("に出力します。\r\nCSV書出時、ESCｷｰで中止。"), 24) !=
      ui::ButtonYes)
    return c;
  if (FileExists(c.target) &&
      ShowMsg(QStringLiteral("確認"), QStringLiteral("上書きしますか？"), 24) != ui::ButtonYes) {
    c.focusName = true;
    return c;
  }
  c.accepted = true;
  return c;
}

QString CsvDialogFilter() {
  return QStringLiteral("CSV型式 (*.csv)|*.csv|ﾃｷｽﾄ型式 (*.txt)|*.txt|全ての型式 (*.*)|*.*");
}
