// The tallies and the CSV writer over a large table, in their real windows:
//   bench_tallies [ROWS] [DB] [--server URL]
//
// Builds (or reuses) the list benchmarks' WWW database of ROWS rows (default
// 5,000,000), opens the all-address list window, then runs in turn the URL
// tally, the client address by URL cross tally, the URL by time bucket cross
// tally, the weekday and hour tally, and the list window's CSV output of every
// row. For each it prints the seconds until the result is shown, the event
// loop's longest stall meanwhile, and the resident and peak memory of the
// process after it. With --server the same again over the same rows on a
// server, and each window's time on the server over its time on the file.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <map>
#include <string>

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
#include "bench/bench_server.h"

namespace {

void report(const char* what, double seconds, qint64 stallMs, const char* note = "") {
  std::printf(
      "%-22s %8.3f s   longest stall %6.3f s   rss %7.1f MiB   peak "
      "%7.1f MiB   %s\n",
      what, seconds, stallMs / 1000.0, rssBytes() / 1048576.0, vmHwmKib() / 1024.0, note);
  std::fflush(stdout);
}

// Runs one tally window's opening run (its query runs on a worker while events
// go on).
template <class Window, class Note>
void runTally(std::map<std::string, double>& times, const char* what, BenchHost& host, BrowseState& state,
              StallWatch& watch, int button, int target, const QString& url, const Note& note) {
  // BENCH_ONLY=BUTTON runs one tally alone (0 URL, 1 URL x time, 2 weekday and
  // hour, 3 client x URL), for profiling.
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
  times[what] = s;
  report(what, s, watch.longest(), qPrintable(note(w)));
  w.close();
}

// Every tally window and the CSV output over the host's data; the seconds of
// each.
std::map<std::string, double> runAll(BenchHost& host, const QString& tempDir, const char* label) {
  std::printf("--- %s\n", label);
  std::map<std::string, double> times;
  host.s.tempDir = tempDir + QStringLiteral("/");
  BrowseState state;
  ViewController views(host, state);
  // The main window's first show and paint are start-up, not the list window's
  // opening.
  QCoreApplication::processEvents();
  StallWatch watch;

  QElapsedTimer t;
  t.start();
  frmDataGrid* list = views.openView(ViewAll);
  if (!list) {
    std::fprintf(stderr, "bench_tallies: the view did not open\n");
    return {};
  }
  while ((!list->model()->isComplete() || views.spanPending()) && t.elapsed() < 600000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  times["list window"] = t.nsecsElapsed() / 1e9;
  report("list window", t.nsecsElapsed() / 1e9, watch.longest(),
         qPrintable(QString::number(list->rowCount()) + " rows"));
  state.curViewKind = ViewAll;

  const auto rowsNote = [](TallyFrame& w) { return QString::number(w.rowCount()) + " rows"; };
  runTally<frmSyukei>(times, "URL tally", host, state, watch, 0, TargetAll, {}, rowsNote);
  // One folder's pages as the columns: 135 URLs over every client address.
  runTally<frmSyukeiC>(
      times, "client x URL", host, state, watch, 3, TargetSpecified, QStringLiteral("/dir1/*"), [](TallyFrame& w) {
        return QString::number(w.rowCount()) + " rows x " + QString::number(w.model()->columnCount()) + " columns";
      });
  runTally<frmSyukeiC2>(times, "URL x time bucket", host, state, watch, 1, TargetAll, {}, [](frmSyukeiC2& w) {
    return QString::number(w.rowCount()) + " rows x " + QString::number(w.model()->columnCount()) + " columns, " +
           w.cmbDate->currentText();
  });
  runTally<frmSyukeiG>(times, "weekday and hour", host, state, watch, 2, TargetAll, {},
                       [](frmSyukeiG& w) { return w.lbYobi->text().left(40); });

  // "出力" of the list window's four columns, every row, as its CSV choice
  // writes them.
  const QString csv = tempDir + QStringLiteral("/rows.csv");
  OutputTarget out;
  out.window = list;
  out.grid = list->grid();
  out.csvRows = [list](const QList<int>& columns) {
    return list->model()->recordSet() ? list->model()->recordSet()->textRows(columns) : nullptr;
  };
  watch.restart();
  t.restart();
  RunCsvOutput(out, csv, true);
  times["CSV of every row"] = t.nsecsElapsed() / 1e9;
  report("CSV of every row", t.nsecsElapsed() / 1e9, watch.longest(),
         qPrintable(QString::number(QFileInfo(csv).size() / 1048576.0, 'f', 1) + " MiB written"));
  QFile::remove(csv);
  list->close();
  QCoreApplication::processEvents();
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::optional<db::ServerLogin> server = benchServer(argc, argv);
  const BenchTable table(argc, argv);
  const qint64 rows = table.rows;
  const QString& path = table.path;
  BenchHome home;
  AnswerNo answers;
  ui::installPrompter(&answers);
  if (!QFile::exists(path)) buildDb(path, rows);

  BenchHost host(path, rows);
  const auto onFile = runAll(host, home.path(), "file");
  if (server) {
    if (!fillServer(*server, path, rows)) return 1;
    BenchHost serverHost(path, rows);
    serverHost.s.server = *server;
    const auto onServer = runAll(serverHost, home.path(), "server");
    std::printf("--- server / file, same run (target 0.5 for each tally)\n");
    for (const auto& [what, seconds] : onServer)
      if (onFile.count(what) && onFile.at(what) > 0)
        std::printf("%-22s %8.3f\n", what.c_str(), seconds / onFile.at(what));
  }
  ui::installPrompter(nullptr);
  return 0;
}
