// Import benchmark: bench_import LOG [WORKDIR]
//
// Prints one key=value line per figure so that runs can be compared:
//   parse_lines_per_s   reading and splitting lines and converting their values, no storing
//   store_lines_per_s   the import up to the indexes (reading, converting, appending rows)
//   index_s             adding the three indexes and reading the data period
//   end_to_end_lines_per_s  the whole import
//   on_disk_lines_per_s the whole import and then the database synced to disk: a small log's
//                       database stays in the page cache, a large one's is written back
//                       while it is imported, so this compares the two on equal terms
//   url_tally_engine_s / url_tally_sqlite_s / url_tally_ratio   the URL tally through the
//                       engine and the same grouped query straight on SQLite
//   crosstab_s          the client x URL cross tab through the engine (one day, .asp URLs)
//   peak_rss_import_kib peak memory of the process after the import (VmHWM)

#include "analyzer/store/import_run.h"
#include "bench/bench_memory.h"
#include "logformats/line_reader.h"
#include "analyzer/store/log_parser.h"
#include "platform/db/engine.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {


void figure(const char* key, double value) { std::printf("%s=%.3f\n", key, value); }
void figure(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

// Times the import phases: the observer hears when indexing starts.
struct PhaseClock : ImportObserver {
  QElapsedTimer clock;
  qint64 indexStartNs = -1;
  void setLabel1(const QString& text) override {
    if (indexStartNs < 0 && text.contains(QStringLiteral("ｲﾝﾃﾞｯｸｽ構築中"))) indexStartNs = clock.nsecsElapsed();
  }
};

// Answers every question with Ignore / No and counts them, as a batch run would.
struct Quiet : ui::Prompter {
  int asked = 0;
  int message(const QString& title, const QString& text, int) override {
    if (++asked <= 5) std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    return ui::ButtonIgnore;
  }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  ui::FileDialogResult openFiles(const ui::FileDialogRequest&) override { return {}; }
  ui::FileDialogResult saveFile(const ui::FileDialogRequest&) override { return {}; }
};

double parseOnly(const QString& path, long long& lines) {
  logformats::LineReader reader;
  if (!reader.open(path)) return -1;
  store::UrlFilter filter(0, {QString()});
  store::LogItem item;
  std::string_view line;
  char when[19];
  std::int64_t sink = 0;
  QElapsedTimer t;
  t.start();
  lines = 0;
  while (reader.next(line) == logformats::LineReader::Line) {
    line = store::trimBlanks(line);
    if (line.empty() || !store::GetWebItem(line, filter, item)) continue;
    std::int64_t a = 0, b = 0, c = 0;
    if (store::convertDateTime(item.field[2], item.field[3], when) && store::convertNumber(item.field[7], a) &&
        store::convertNumber(item.field[8], b) && store::convertNumber(item.field[9], c))
      sink += a + b + c + when[18] + store::cutBytes(item.field[13], 255).size() +
              (store::statusLabel(item.field[10]) ? 1 : 0);
    ++lines;
  }
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (sink == 42) std::puts("");
  return s;
}

double sqliteDirect(const QString& dbPath, const char* sql, long long& rows) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  QElapsedTimer t;
  t.start();
  if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
    sqlite3_close(h);
    return -1;
  }
  rows = 0;
  long long sink = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    sink += sqlite3_column_bytes(st, 0) + sqlite3_column_int64(st, 1);
    ++rows;
  }
  const double s = double(t.nsecsElapsed()) / 1e9;
  sqlite3_finalize(st);
  sqlite3_close(h);
  if (sink == 42) std::puts("");
  return s;
}

double engineQuery(const QString& dbPath, const QString& query, long long& rows, long long& columns) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  QElapsedTimer t;
  t.start();
  auto rs = database->openRecordSet(query, db::RecordSetKind::Snapshot);
  rows = rs->recordCount();
  columns = rs->fieldCount();
  // Read every value, as a grid or CSV writer would.
  long long sink = 0;
  if (!(rs->bof() && rs->eof())) {
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
      for (int i = 0; i < rs->fieldCount(); ++i) sink += rs->value(i).isNull() ? 0 : 1;
  }
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (sink == 42) std::puts("");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_import LOG [WORKDIR]\n");
    return 2;
  }
  const QString log = QString::fromLocal8Bit(argv[1]);
  const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
  const QString dbPath = work + QStringLiteral("/bench_import.mdb");
  Quiet quiet;
  ui::installPrompter(&quiet);

  const qint64 bytes = QFileInfo(log).size();
  figure("file_bytes", (long long)bytes);

  long long lines = 0;
  const double parseS = parseOnly(log, lines);
  figure("lines", lines);
  figure("parse_s", parseS);
  figure("parse_lines_per_s", lines / parseS);

  Session session;
  session.tempDir = work + QStringLiteral("/");
  ::sync();  // what earlier runs left to write back is not this run's
  PhaseClock clock;
  clock.clock.start();
  const RunResult r = ImportLogs(session, dbPath, {log}, clock);
  const double totalS = double(clock.clock.nsecsElapsed()) / 1e9;
  const double storeS = double(clock.indexStartNs) / 1e9;
  if (r.end != RunEnd::Completed) {
    std::fprintf(stderr, "import did not complete: %s\n", qPrintable(r.description));
    return 1;
  }
  figure("peak_rss_import_kib", (long long)vmHwmKib());
  figure("rows", (long long)r.rows);
  figure("questions", (long long)quiet.asked);
  figure("store_s", storeS);
  figure("store_lines_per_s", r.rows / storeS);
  figure("index_s", totalS - storeS);
  figure("end_to_end_s", totalS);
  figure("end_to_end_lines_per_s", r.rows / totalS);
  figure("db_bytes", (long long)QFileInfo(dbPath).size());
  {
    QElapsedTimer synced;
    synced.start();
    QFile db(dbPath);
    if (db.open(QIODevice::ReadOnly)) ::fsync(db.handle());
    const double onDiskS = totalS + double(synced.nsecsElapsed()) / 1e9;
    figure("on_disk_s", onDiskS);
    figure("on_disk_lines_per_s", r.rows / onDiskS);
  }

  const char* direct =
      "SELECT \"対象URL\", COUNT(*) AS \"ｱｸｾｽ数\" FROM \"WWW\" GROUP BY \"対象URL\" ORDER BY 2 DESC, 1";
  const QString dialect = QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW  GROUP BY 対象URL order by 2 desc,1;");
  long long rowsA = 0, rowsB = 0, cols = 0;
  // Warm the page cache for both the same way, then take the better of three runs each.
  sqliteDirect(dbPath, direct, rowsA);
  double best = 1e9, bestEngine = 1e9;
  for (int i = 0; i < 3; ++i) {
    best = std::min(best, sqliteDirect(dbPath, direct, rowsA));
    bestEngine = std::min(bestEngine, engineQuery(dbPath, dialect, rowsB, cols));
  }
  figure("url_tally_rows", rowsB);
  figure("url_tally_sqlite_s", best);
  figure("url_tally_engine_s", bestEngine);
  figure("url_tally_ratio", bestEngine / best);
  if (rowsA != rowsB) std::fprintf(stderr, "row counts differ: %lld vs %lld\n", rowsA, rowsB);

  const QString first = session.periodFirst.toString(QStringLiteral("yyyy/MM/dd"));
  const QString cross = QStringLiteral(
                            "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW "
                            "WHERE (接続日時 Between #%1 00:00:00# And #%1 23:59:59#) AND (対象URL Like '*.asp') "
                            "GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;")
                            .arg(first);
  try {
    const double crossS = engineQuery(dbPath, cross, rowsB, cols);
    figure("crosstab_rows", rowsB);
    figure("crosstab_columns", cols);
    figure("crosstab_s", crossS);
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "cross tab failed: %s\n", qPrintable(e.text()));
  }
  figure("peak_rss_total_kib", (long long)vmHwmKib());
  QFile::remove(dbPath);
  return 0;
}
