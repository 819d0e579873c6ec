#pragma once
// CSV text of a result set, as the grids show it: an optional heading line, then one line
// per row with the texts a grid shows (db::displayText) in the shown columns. A field is
// quoted when it holds a comma, a quote, CR or LF, with quotes doubled; lines end in
// CR LF. The analyzer's one CSV writer: windows and tavrin-cli write through it alike.

#include "platform/db/engine.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QIODevice;

enum class CsvEncoding { Utf8, Cp932 };

// What the writer tells a progress window and asks of it. Every call has a do-nothing
// default, so the command line passes a plain CsvObserver.
class CsvObserver {
 public:
  virtual ~CsvObserver() = default;
  // Rows written so far, of the rows the result knows so far (a result still collecting
  // its keys may grow while it is written).
  virtual void setProgress(qint64 /*written*/, qint64 /*known*/) {}
  // Lets pending window events run; called by time (about every 50 ms), not per row.
  virtual void letEventsRun() {}
  // Whether a stop (ESC) was asked for since writing started or since stopDeclined().
  virtual bool stopRequested() { return false; }
  // The stop question was answered No: forget the request.
  virtual void stopDeclined() {}
};

struct CsvOptions {
  CsvEncoding encoding = CsvEncoding::Utf8;
  bool heading = true;
  // Field positions of the result to write, in that order; empty writes every field.
  QList<int> columns;
  // Captions of the heading line, one per written column; empty uses the field names.
  QStringList headings;
};

enum class CsvEnd { Completed, Stopped, Failed };

class CsvWriter {
 public:
  explicit CsvWriter(CsvOptions options = {});

  // Writes the result from its first row to `device`, which must be open for writing.
  // A stop asked for through the observer is confirmed with the user ("出力を中止しますか？");
  // the lines written until then stay. Failed: nothing more was written, and
  // errorString() says why (the device's own reason for a write that did not go
  // through, the engine's for a row that could not be read).
  CsvEnd write(db::RecordSet& rs, QIODevice& device, CsvObserver& observer);
  CsvEnd write(db::RecordSet& rs, QIODevice& device);
  // The same for rows read once as texts (db::TextRows), `columns` being positions in
  // `rows`: the fast way for large results.
  CsvEnd write(db::TextRows& rows, QIODevice& device, CsvObserver& observer);
  // The same for the rows of a table model, with the texts it gives for display:
  // `columns` are model columns, and the heading captions default to its header texts.
  // The model is read by row number, so a view painting it meanwhile does no harm.
  CsvEnd write(const QAbstractItemModel& model, QIODevice& device, CsvObserver& observer);

  qint64 rowsWritten() const { return rows_; }
  QString errorString() const { return error_; }

  class Rows;  // the rows being written: a record set or a model

 private:
  // `columns`: positions in `rows` to write (empty: all of them).
  CsvEnd writeRows(Rows& rows, QList<int> columns, QIODevice& device, CsvObserver& observer);

  CsvOptions options_;
  qint64 rows_ = 0;
  QString error_;
};
