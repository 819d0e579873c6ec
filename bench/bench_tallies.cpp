// The tallies and the CSV writer over a large table, in their real windows:
//   bench_tallies [ROWS] [DB]
//
// Builds (or reuses) the list benchmarks' WWW database of ROWS rows (default 5,000,000),
// opens the all-address list window, then runs in turn the URL tally, the client address
// by URL cross tally, the URL by time bucket cross tally, the weekday and hour tally, and
// the list window's CSV output of every row. For each it prints the seconds until the
// result is shown, the event loop's longest stall meanwhile, and the resident and peak
// memory of the process after it.

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/view_controller_gui.h"
#include "analyzer/output/hard_copy.h"
#include "analyzer/reports/frmSyukei.h"
#include "analyzer/reports/frmSyukeiC.h"
#include "analyzer/reports/frmSyukeiC2.h"
#include "analyzer/reports/frmSyukeiG.h"
#include "bench/bench_db.h"
#include "bench/bench_host.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QFileInfo>

namespace {

void report(const char* what, double seconds, qint64 stallMs, const char* note = "") {
  std::printf("%-22s %8.3f s   longest stall %6.3f s   rss %7.1f MiB   peak %7.1f MiB   %s\n", what, seconds,
              stallMs / 1000.0, rssBytes() / 1048576.0, vmHwmKib() / 1024.0, note);
  std::fflush(stdout);
}

// Runs one tally window's opening run (its query runs on a worker while events go on).
template <class Window, class Note>
void runTally(const char* what, BenchHost& host, BrowseState& state, StallWatch& watch, int button, int target,
              const QString& url, const Note& note) {
  // BENCH_ONLY=BUTTON runs one tally alone (0 URL, 1 URL x time, 2 weekday and hour,
  // 3 client x URL), for profiling.
  if (qEnvironmentVariableIsSet("BENCH_ONLY") && qEnvironmentVariableIntValue("BENCH_ONLY") != button) return;
  state.tallyRequest = {button, ViewAll, target, url};
  Window w(host, state);
  watch.restart();
  QElapsedTimer t;
  t.start();
  w.start();
  w.show();  // the first run starts once the window is shown
  while (w.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double s = t.nsecsElapsed() / 1e9;
  report(what, s, watch.longest(), qPrintable(note(w)));
  w.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const BenchTable table(argc, argv);
  const qint64 rows = table.rows;
  const QString& path = table.path;
  BenchHome home;
  AnswerNo answers;
  ui::installPrompter(&answers);
  if (!QFile::exists(path)) buildDb(path, rows);

  BenchHost host(path, rows);
  host.s.tempDir = home.path() + QStringLiteral("/");
  BrowseState state;
  ViewController views(host, state);
  // The main window's first show and paint are start-up, not the list window's opening.
  QCoreApplication::processEvents();
  StallWatch watch;

  QElapsedTimer t;
  t.start();
  frmDataGrid* list = views.openView(ViewAll);
  if (!list) {
    std::fprintf(stderr, "bench_tallies: the view did not open\n");
    return 1;
  }
  while ((!list->model()->isComplete() || views.spanPending()) && t.elapsed() < 600000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  report("list window", t.nsecsElapsed() / 1e9, watch.longest(), qPrintable(QString::number(list->rowCount()) + " rows"));
  state.curViewKind = ViewAll;

  const auto rowsNote = [](TallyFrame& w) { return QString::number(w.rowCount()) + " rows"; };
  runTally<frmSyukei>("URL tally", host, state, watch, 0, TargetAll, {}, rowsNote);
  // One folder's pages as the columns: 135 URLs over every client address.
  runTally<frmSyukeiC>("client x URL", host, state, watch, 3, TargetSpecified, QStringLiteral("/dir1/*"),
                       [](TallyFrame& w) {
                         return QString::number(w.rowCount()) + " rows x " +
                                QString::number(w.model()->columnCount()) + " columns";
                       });
  runTally<frmSyukeiC2>("URL x time bucket", host, state, watch, 1, TargetAll, {}, [](frmSyukeiC2& w) {
    return QString::number(w.rowCount()) + " rows x " + QString::number(w.model()->columnCount()) + " columns, " +
           w.cmbDate->currentText();
  });
  runTally<frmSyukeiG>("weekday and hour", host, state, watch, 2, TargetAll, {},
                       [](frmSyukeiG& w) { return w.lbYobi->text().left(40); });

  // "出力" of the list window's four columns, every row, as its CSV choice writes them.
  const QString csv = home.path() + QStringLiteral("/rows.csv");
  OutputTarget out;
  out.window = list;
  out.grid = list->grid();
  out.csvRows = [list](const QList<int>& columns) {
    return list->model()->recordSet() ? list->model()->recordSet()->textRows(columns) : nullptr;
  };
  watch.restart();
  t.restart();
  RunCsvOutput(out, csv, true);
  report("CSV of every row", t.nsecsElapsed() / 1e9, watch.longest(),
         qPrintable(QString::number(QFileInfo(csv).size() / 1048576.0, 'f', 1) + " MiB written"));
  QFile::remove(csv);
  ui::installPrompter(nullptr);
  return 0;
}
