// Browsing figures over a large table: bench_view [ROWS] [DB] [--server URL]
//
// Builds (or reuses) a WWW database of ROWS rows (default 5,000,000) and opens
// the all-address view in a real log list window: time to the first rows on
// screen, time to the full count, time to show the last row, and the memory the
// window added per row, once after opening and again after a header click has
// sorted the rows anew. With
// --server the same again over the same rows on a server (bench_server.h).

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <cstdio>

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/view_controller_gui.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/browse/windowed_grid_gui.h"
#include "bench/bench_db.h"
#include "bench/bench_host.h"
#include "bench/bench_server.h"
#include "platform/db/engine.h"

namespace {

// Waits, serving events, until `ready` holds (a server's rows arrive a page at
// a time).
template <class Ready>
void waitFor(const Ready& ready, int ms = 300000) {
  QElapsedTimer t;
  t.start();
  while (!ready() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
}

// Opens the all-address view over the host's data and measures it; `label`
// names the data.
int measure(BenchHost& host, qint64 rows, const char* label) {
  BrowseState state;
  ViewController views(host, state);
  QCoreApplication::processEvents();
  const long rss0 = rssBytes();
  std::printf("--- %s\n", label);

  // The event loop's longest stall while the window opens, counts, reads its
  // span and sorts.
  StallWatch watch;

  QElapsedTimer t;
  t.start();
  frmDataGrid* f = views.openView(ViewAll);
  if (!f) {
    std::fprintf(stderr, "bench_view: the view did not open\n");
    return 1;
  }
  const qint64 openGap = watch.sinceLastTick();  // openView itself runs on the GUI thread
  f->grid()->viewport()->repaint();
  waitFor([&] { return !f->model()->cellText(0, 2).isEmpty(); });
  const QString firstRow = f->model()->cellText(0, 2);
  const double firstMs = t.nsecsElapsed() / 1e6;

  // The full count is shown once the window's count of rows reaches the
  // table's; the span once the worker has handed it over.
  double countMs = -1, spanMs = -1;
  const auto shownCount = [&] { return qint64(state.viewQuery[ViewAll].rowCount); };
  while ((countMs < 0 || spanMs < 0 || !f->model()->isComplete()) && t.elapsed() < 300000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (countMs < 0 && shownCount() >= rows) countMs = t.nsecsElapsed() / 1e6;
    if (spanMs < 0 && !views.spanPending()) spanMs = t.nsecsElapsed() / 1e6;
  }
  const double keysMs = t.nsecsElapsed() / 1e6;
  const qint64 openStall = watch.longest();

  // To the last row, and to the middle, each shown once its row is read.
  watch.restart();
  QElapsedTimer j;
  j.start();
  f->rows()->scrollToEnd();
  f->grid()->viewport()->repaint();
  const int last = int(f->model()->totalRows() - 1);
  waitFor([&] { return !f->model()->cellText(last, 2).isEmpty(); });
  const QString lastRow = f->model()->cellText(last, 2);
  const double jumpMs = j.nsecsElapsed() / 1e6;
  j.restart();
  const int middle = int(f->model()->totalRows() * 3 / 7);
  f->rows()->scrollToRow(middle);
  f->grid()->viewport()->repaint();
  waitFor([&] { return !f->model()->cellText(middle, 2).isEmpty(); });
  const double middleMs = j.nsecsElapsed() / 1e6;
  const qint64 jumpStall = watch.longest();

  const long rss1 = rssBytes();

  // A header click runs the query again; the window must not keep what the
  // first run held.
  watch.restart();
  QElapsedTimer s;
  s.start();
  f->sortByColumn(2);
  waitFor([&] { return f->model()->isComplete() && !f->model()->cellText(0, 2).isEmpty(); });
  QCoreApplication::processEvents();
  const double sortMs = s.nsecsElapsed() / 1e6;
  const qint64 sortStall = watch.longest();
  f->grid()->viewport()->repaint();
  const QString sortedFirst = f->model()->cellText(0, 2);
  // And by a text column with many values: the URLs.
  int urlColumn = -1;
  for (int c = 0; c < f->model()->columnCount(); ++c)
    if (f->model()->fieldName(c) == QStringLiteral("対象URL")) urlColumn = c;
  watch.restart();
  s.restart();
  f->sortByColumn(urlColumn);
  waitFor([&] { return f->model()->isComplete() && !f->model()->cellText(0, urlColumn).isEmpty(); });
  const double urlSortMs = s.nsecsElapsed() / 1e6;
  const qint64 urlSortStall = watch.longest();
  j.restart();
  f->rows()->scrollToRow(middle);
  f->grid()->viewport()->repaint();
  waitFor([&] { return !f->model()->cellText(middle, urlColumn).isEmpty(); });
  const double urlJumpMs = j.nsecsElapsed() / 1e6;
  const long rss2 = rssBytes();
  std::printf("rows             %10lld\n", qint64(f->rowCount()));
  std::printf("first rows       %10.3f s  (target 0.3, server 0.5)   first %s\n", firstMs / 1000.0,
              qPrintable(firstRow));
  std::printf("full count shown %10.3f s  (target 2.0, server 1.0)\n", countMs / 1000.0);
  std::printf("span and days    %10.3f s  (%d days with data)\n", spanMs / 1000.0, state.viewSpan.daysWithData);
  std::printf("all keys         %10.3f s\n", keysMs / 1000.0);
  std::printf(
      "longest stall    %10.3f s  (target 0.1)   while opening and "
      "counting (opening itself %.3f s)\n",
      openStall / 1000.0, openGap / 1000.0);
  std::printf("jump to last     %10.3f s  (target 0.1, server 1.0)   last %s\n", jumpMs / 1000.0, qPrintable(lastRow));
  std::printf("jump to 3/7      %10.3f s  (server 1.0)\n", middleMs / 1000.0);
  std::printf("longest stall    %10.3f s  (target 0.1)   while jumping\n", jumpStall / 1000.0);
  std::printf(
      "memory per row   %10.2f B  (target 4.5)   %.1f MiB added "
      "(server: 100 MiB at most)\n",
      double(rss1 - rss0) / double(rows), (rss1 - rss0) / 1048576.0);
  std::printf("sorted count     %10.3f s  (server 3.0)   first %s\n", sortMs / 1000.0, qPrintable(sortedFirst));
  if (!host.s.server) {
    // The span's index walk by itself, without the keys and the count beside
    // it.
    const QString& path = host.s.curDbPath;
    ViewSpanInfo alone;
    QElapsedTimer w;
    w.start();
    ReadViewSpan(alone, path, SpanFilter{});
    std::printf("span walk alone  %10.3f s  (target 0.1)   %d days\n", w.nsecsElapsed() / 1e9, alone.daysWithData);
    // The walk costs a seek a day: over the year a busy site fills with as many
    // rows, it is the last year of this log's.
    SpanFilter lastYear;
    lastYear.to = alone.newest.date();
    lastYear.from = lastYear.to.addDays(-364);
    ViewSpanInfo year;
    w.restart();
    ReadViewSpan(year, path, lastYear);
    std::printf("span walk, year  %10.3f s  (target 0.1)   %d days\n", w.nsecsElapsed() / 1e9, year.daysWithData);
  }
  std::printf("longest stall    %10.3f s  (target 0.1)   while sorting\n", sortStall / 1000.0);
  std::printf("sorted by URL    %10.3f s  (server 3.0)   longest stall %.3f s\n", urlSortMs / 1000.0,
              urlSortStall / 1000.0);
  std::printf("jump to 3/7, URL %10.3f s  (server 1.0)\n", urlJumpMs / 1000.0);
  std::printf("per row, sorted  %10.2f B  (target 4.5)   %.1f MiB added\n", double(rss2 - rss0) / double(rows),
              (rss2 - rss0) / 1048576.0);
  std::fflush(stdout);
  f->close();
  QCoreApplication::processEvents();
  return 0;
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

  if (!QFile::exists(path)) {
    QElapsedTimer b;
    b.start();
    buildDb(path, rows);
    std::printf("build            %10.3f s  (%lld rows, %s)\n", b.elapsed() / 1000.0, rows, qPrintable(path));
  }

  if (argc > 3 && QByteArray(argv[3]) == "model") {
    // The grid model alone, without a window: what the rows cost below the
    // view.
    const long before = rssBytes();
    QElapsedTimer m;
    m.start();
    auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    LogGridModel model;
    bool done = false;
    QObject::connect(&model, &LogGridModel::loadingFinished, [&] { done = true; });
    model.setRecordSet(database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;"),
                                               db::RecordSetKind::Dynaset));
    const double first = m.nsecsElapsed() / 1e6;
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf(
        "model first      %10.3f s\nmodel count      %10.3f s\nmodel "
        "per row    %10.2f B\n",
        first / 1000.0, m.elapsed() / 1000.0, double(rssBytes() - before) / double(rows));
    return 0;
  }

  BenchHost host(path, rows);
  int status = measure(host, rows, "file");
  if (server) {
    if (!fillServer(*server, path, rows)) return 1;
    BenchHost onServer(path, rows);
    onServer.s.server = *server;
    status |= measure(onServer, rows, "server");
  }
  return status;
}
