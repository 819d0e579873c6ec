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
  // Runs the final write to disk (seconds for a file of gigabytes) while the window keeps
  // serving its events; none: runs it in place.
  std::function<void(const std::function<void()>& work)> aside;
};

enum class GridCsvEnd { NoRows, Written, Stopped, Failed };

struct GridCsvResult {
  GridCsvEnd end = GridCsvEnd::Failed;
  qint64 rows = 0;
  QString error;  // why the file could not be written (Failed)
};

// Writes the model's rows in `columns` (model columns, in shown order) to `path`,
// replacing a file that is there. No rows: "出力不可" and no file. Written or stopped:
// the "出力完了" question, and the file opened on Yes. Failed: nothing is asked; the
// caller reports `error`.
GridCsvResult WriteGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                           bool heading, const GridCsvHooks& hooks = {});

// The output command's CSV step: WriteGridCsv, with a failure put to the run-time error
// report (retry writes again; any other answer ends the command).
GridCsvResult RunGridCsv(const QAbstractItemModel& model, const QList<int>& columns, const QString& path,
                         bool heading, const GridCsvHooks& hooks = {});
