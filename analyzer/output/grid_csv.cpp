#include "analyzer/output/grid_csv.h"

#include "common/file_checks.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QSaveFile>

namespace {

// A file whose rows are written, waiting for its final write.
struct Written {
  std::unique_ptr<QSaveFile> file;
  GridCsvResult result;
};

// Writes the rows with the busy pointer on. False (`w.result` says why) when it ends
// there; true leaves the pointer on for the final write.
bool writeRows(const QAbstractItemModel& model, const QList<int>& columns, const QString& path, bool heading,
               const GridCsvHooks& hooks, Written& w) {
  GridCsvResult& result = w.result;
  if (model.rowCount() == 0) {
    ShowMsg(QStringLiteral("出力不可"), QStringLiteral("ﾃﾞｰﾀが１件もありません。"), ui::MsgInfoOk);
    result.end = GridCsvEnd::NoRows;
    return false;
  }
  if (hooks.busy) hooks.busy(true);
  const auto fail = [&](const QString& why) {
    result.error = why;
    if (hooks.busy) hooks.busy(false);
    return false;
  };
  // Written beside its name and moved there only when done, so a failed write leaves an
  // older file of that name as it was.
  w.file = std::make_unique<QSaveFile>(path);
  QSaveFile& file = *w.file;
  if (!file.open(QIODevice::WriteOnly))
    return fail(path + QStringLiteral(" を作成できません。(") + file.errorString() + u')');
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
    return fail(e.text());  // the result could not be read again
  }
  if (!rows) options.columns = columns;
  CsvWriter writer(options);
  const CsvEnd end = rows ? writer.write(*rows, file, observer) : writer.write(model, file, observer);
  result.rows = writer.rowsWritten();
  if (end == CsvEnd::Failed) return fail(writer.errorString());
  // A stop keeps the lines written until then, as a finished file does.
  result.end = end == CsvEnd::Stopped ? GridCsvEnd::Stopped : GridCsvEnd::Written;
  return true;
}

// After the final write: the pointer back, then the failure or the "出力完了" question.
GridCsvResult finish(Written& w, bool committed, const QString& path, const GridCsvHooks& hooks) {
  GridCsvResult result = w.result;
  if (!committed) {
    result.end = GridCsvEnd::Failed;
    result.error = QStringLiteral("CSVを書き込めません。(") + w.file->errorString() + u')';
  }
  w.file.reset();
  if (hooks.busy) hooks.busy(false);
  if (!committed) return result;
  if (ShowMsg(QStringLiteral("出力完了"), path + QStringLiteral(" へ書出しました。\r\nファイルを開きますか？"), ui::MsgAskYesNo) ==
      ui::ButtonYes) {
    if (!FileExists(path))
      ShowMsg(QStringLiteral("ｴﾗｰ"), path + QStringLiteral("が見つかりません。"), ui::MsgStopOk);
    else if (hooks.open && !hooks.open(path))
      ShowMsg(QStringLiteral("ｴﾗｰ"), path + QStringLiteral(" を開くプログラムを起動できません。"), ui::MsgStopOk);
  }
  return result;
}

}  // namespace

void StartGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path, bool heading,
                  const GridCsvHooks& hooks, GridCsvDone done) {
  auto w = std::make_shared<Written>();
  if (!writeRows(model, columns, path, heading, hooks, *w)) {
    if (done) done(w->result);
    return;
  }
  auto then = [w, path, hooks, done = std::move(done)](bool committed) {
    const GridCsvResult r = finish(*w, committed, path, hooks);
    if (done) done(r);
  };
  if (!hooks.aside) {
    then(w->file->commit());
    return;
  }
  // The file is touched by the work alone until `then`.
  QSaveFile* file = w->file.get();
  hooks.aside([file] { return file->commit(); }, std::move(then));
}

namespace {

// A start function run with its final write done in place, so that its result is in
// when it returns.
template <class Start>
GridCsvResult finishedInPlace(const GridCsvHooks& hooks, Start start) {
  GridCsvHooks inPlace = hooks;
  inPlace.aside = nullptr;
  GridCsvResult result;
  start(inPlace, [&](const GridCsvResult& r) { result = r; });
  return result;
}

}  // namespace

GridCsvResult WriteGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                           bool heading, const GridCsvHooks& hooks) {
  return finishedInPlace(hooks, [&](const GridCsvHooks& inPlace, GridCsvDone done) {
    StartGridCsv(model, columns, path, heading, inPlace, std::move(done));
  });
}

void StartRunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path, bool heading,
                     const GridCsvHooks& hooks, GridCsvDone done) {
  StartGridCsv(model, columns, path, heading, hooks,
               [&model, columns, path, heading, hooks, done = std::move(done)](const GridCsvResult& r) {
                 if (r.end == GridCsvEnd::Failed && RunErrReport(r.error) == ErrRetry) {
                   StartRunGridCsv(model, columns, path, heading, hooks, done);
                   return;
                 }
                 if (done) done(r);
               });
}

GridCsvResult RunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                         bool heading, const GridCsvHooks& hooks) {
  return finishedInPlace(hooks, [&](const GridCsvHooks& inPlace, GridCsvDone done) {
    StartRunGridCsv(model, columns, path, heading, inPlace, std::move(done));
  });
}
