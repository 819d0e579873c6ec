#pragma once
// The hard copy of a window and the output command that every grid window runs from
// its "出力" button: the choice window, then the hard copy or the CSV file.

#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QPrinter;
class QTableView;
class QWidget;
namespace db {
class TextRows;
}

// The page a window's picture fills best: across the page when it is wider than tall.
QPageLayout::Orientation PageOrientationFor(const QSize& window);

// Draws the inner area of `window`, as shown on screen, scaled to fit one page of
// `printer`, centred across its top. False when the printer could not be started.
bool PrintWindowImage(QWidget& window, QPrinter& printer);

// What the output command needs of a grid window.
struct OutputTarget {
  QWidget* window = nullptr;    // the grid window; its inner area is the hard copy
  QTableView* grid = nullptr;   // its grid: the model and the shown columns of the CSV
  // Controls given white backgrounds while printing (the window itself is always).
  QList<QWidget*> whiten;
  // Controls locked while the CSV is written, so the rows stay put until the end.
  QList<QWidget*> lock;
  bool maximizeStep = false;    // print a maximized window at normal size, then maximize again
  bool eraseBack = true;        // EraseBackOnPrint
  QString* csvDir = nullptr;    // CsvDir, updated by "参照"
  bool* stopRequest = nullptr;  // StopRequest, set by ESC in the window
  std::function<void()> beforeCsv;  // e.g. collect every row of a result still loading
  // The grid's rows straight from its result (GridCsvHooks::rows); none: read the model.
  std::function<std::unique_ptr<db::TextRows>(const QList<int>& columns)> csvRows;
  // A window without a grid writes its own file (path, heading line wanted).
  std::function<void(const QString& path, bool heading)> writeCsv;
};

// The hard copy step: the printer dialog (the page turned to suit the window), then the
// window printed. Failures go to the
// run-time error report (retry prints again). Returns whether a page was printed.
bool RunHardCopy(const OutputTarget& target);

// The CSV step on the grid's model and shown columns, with ESC, the busy pointer and the
// desktop opening the file. It returns once the rows are written; the file's final write
// goes on aside, the window kept open and its `lock` controls and column headings locked
// until `finished` (also called when there is nothing to write).
void RunCsvOutput(const OutputTarget& target, const QString& path, bool heading,
                  std::function<void()> finished = {});

// True while a CSV step of `window` is under way (RunCsvOutput until `finished`).
bool CsvOutputBusy(const QWidget* window);

// The whole "出力" command: the choice window modally, then the chosen output (a CSV
// file's final write may still be going on when it returns). Does nothing while the
// window's last CSV step is still under way.
void RunOutputCommand(const OutputTarget& target);

// Opens a file with the desktop's program for it; tests replace it so nothing is opened.
using DesktopOpener = std::function<bool(const QString& path)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);  // returns the one it replaces
