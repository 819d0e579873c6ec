#pragma once
// Writing what a grid window shows to a CSV file: the captions and texts of its shown
// columns, in code page 932 with CR LF, then the offer to open the file. Any table
// model works, so every grid window writes its file the same way.

#include "analyzer/output/csv_writer.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAbstractItemModel;

struct GridCsvHooks {
  CsvObserver* observer = nullptr;            // ESC and letting events run; none: quiet
  std::function<void(bool)> busy;             // hourglass pointer on / off
  // Opens a written file with the desktop's program for it; false when that failed.
  std::function<bool(const QString&)> open;
  // The model's rows read straight from its result, when it has one: model columns are the
  // result's fields and the texts are the same, without going through the model per cell.
  // Given the columns to write, it returns rows of those fields in that order.
  std::function<std::unique_ptr<db::TextRows>(const QList<int>& columns)> rows;
  // Starts the final write to disk (seconds for a file of gigabytes) away from the window's
  // thread and returns; `then` hears from the event loop whether `work` succeeded. None:
  // the write runs in place.
  std::function<void(std::function<bool()> work, std::function<void(bool)> then)> aside;
};

enum class GridCsvEnd { NoRows, Written, Stopped, Failed };

struct GridCsvResult {
  GridCsvEnd end = GridCsvEnd::Failed;
  qint64 rows = 0;
  QString error;  // why the file could not be written (Failed)
};

using GridCsvDone = std::function<void(const GridCsvResult&)>;

// Writes the model's rows in `columns` (model columns, in shown order) to `path`,
// replacing a file that is there. No rows: "出力不可" and no file. Written or stopped:
// the "出力完了" question, and the file opened on Yes. Failed: nothing is asked; the
// caller reports `error`. With `hooks.aside` it returns once the rows are written and
// `done` hears the result after the final write; otherwise `done` is called before it
// returns. The model must stay until then.
void StartGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path, bool heading,
                  const GridCsvHooks& hooks, GridCsvDone done);
// The same, all in place (`hooks.aside` is not used).
GridCsvResult WriteGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                           bool heading, const GridCsvHooks& hooks = {});

// The output command's CSV step: StartGridCsv, with a failure put to the run-time error
// report (retry writes again; any other answer ends the command); `done` hears the end.
void StartRunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path, bool heading,
                     const GridCsvHooks& hooks, GridCsvDone done);
// The same, all in place.
GridCsvResult RunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                         bool heading, const GridCsvHooks& hooks = {});
