#include "analyzer/output/grid_csv.h"

#include "common/file_checks.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QSaveFile>

namespace {

class BusyScope {
 public:
  explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy) { set(true); }
  ~BusyScope() { release(); }
  void release() {
    if (on_) set(false);
  }

 private:
  void set(bool on) {
    on_ = on;
    if (busy_) busy_(on);
  }
  const std::function<void(bool)>& busy_;
  bool on_ = false;
};

}  // namespace

GridCsvResult WriteGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                           bool heading, const GridCsvHooks& hooks) {
  GridCsvResult result;
  if (model.rowCount() == 0) {
    ShowMsg(QStringLiteral("出力不可"), QStringLiteral("ﾃﾞｰﾀが１件もありません。"), 40);
    result.end = GridCsvEnd::NoRows;
    return result;
  }
  {
    BusyScope wait(hooks.busy);
    // Written beside its name and moved there only when done, so a failed write leaves an
    // older file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
      result.error = path + QStringLiteral(" を作成できません。(") + file.errorString() + u')';
      return result;
    }
    CsvOptions options;
    options.encoding = CsvEncoding::Cp932;
    options.heading = heading;
    for (int c : columns) options.headings << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    CsvObserver quiet;
    CsvObserver& observer = hooks.observer ? *hooks.observer : quiet;
    std::unique_ptr<db::TextRows> rows;
    try {
      if (hooks.rows) rows = hooks.rows(columns);  // holds just the written columns
    } catch (const db::DbError& e) {
      result.error = e.text();  // the result could not be read again
      return result;
    }
    if (!rows) options.columns = columns;
    CsvWriter writer(options);
    const CsvEnd end = rows ? writer.write(*rows, file, observer) : writer.write(model, file, observer);
    result.rows = writer.rowsWritten();
    if (end == CsvEnd::Failed) {
      result.error = writer.errorString();
      return result;
    }
    // A stop keeps the lines written until then, as a finished file does.
    bool committed = false;
    const auto commit = [&] { committed = file.commit(); };
    if (hooks.aside)
      hooks.aside(commit);
    else
      commit();
    if (!committed) {
      result.error = QStringLiteral("CSVを書き込めません。(") + file.errorString() + u')';
      return result;
    }
    result.end = end == CsvEnd::Stopped ? GridCsvEnd::Stopped : GridCsvEnd::Written;
  }
  if (ShowMsg(QStringLiteral("出力完了"), path + QStringLiteral(" へ書出しました。\r\nファイルを開きますか？"), 24) ==
      ui::ButtonYes) {
    if (!FileExists(path))
      ShowMsg(QStringLiteral("ｴﾗｰ"), path + QStringLiteral("が見つかりません。"), 10);
    else if (hooks.open && !hooks.open(path))
      ShowMsg(QStringLiteral("ｴﾗｰ"), path + QStringLiteral(" を開くプログラムを起動できません。"), 10);
  }
  return result;
}

GridCsvResult RunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                         bool heading, const GridCsvHooks& hooks) {
  for (;;) {
    GridCsvResult r = WriteGridCsv(model, columns, path, heading, hooks);
    if (r.end != GridCsvEnd::Failed) return r;
    if (RunErrReport(r.error) != ErrRetry) return r;
  }
}
