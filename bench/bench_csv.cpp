// CSV figures of a list window's rows: bench_csv [ROWS] [DB]
//
// Builds (or reuses) a WWW database of ROWS rows (default 5,000,000), opens the
// all-address view's rows as a list window's model does, and writes its four default
// columns in code page 932 the way "出力" does. Prints the seconds spent and the resident
// memory before and after, then times sqlite3 -csv printing the same columns and rows of
// the same file, for comparison.

#include "bench/bench_db.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/output/csv_writer.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 5000000;
  QTemporaryDir tmp;
  const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path() + QStringLiteral("/bench.mdb");
  if (!QFile::exists(path)) buildDb(path, rows);

  // Both sides read the file warm: one pass over it first, so neither pays for the disk.
  {
    QFile warm(path);
    if (warm.open(QIODevice::ReadOnly))
      while (!warm.read(1 << 20).isEmpty()) {
      }
  }
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  const QString query = QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;");
  LogGridModel model;
  const long before = rssBytes();
  QElapsedTimer clock;
  clock.start();
  // What the list window's "出力" does: every key collected, then the shown columns read
  // straight from the result.
  model.setRecordSet(database->openRecordSet(query, db::RecordSetKind::Dynaset));
  model.completeNow();
  const double keySeconds = clock.elapsed() / 1000.0;
  CsvOptions options;
  options.encoding = CsvEncoding::Cp932;
  const QList<int> columns = {0, 2, 9, 12};
  CsvWriter writer(options);
  QFile out(tmp.path() + QStringLiteral("/out.csv"));
  out.open(QIODevice::WriteOnly);
  CsvObserver quiet;
  const CsvEnd end = writer.write(*model.recordSet()->textRows(columns), out, quiet);
  out.close();
  const double seconds = clock.elapsed() / 1000.0;
  std::printf("rows=%lld written=%lld end=%d csv_seconds=%.3f (keys %.3f) rss_before_mb=%.1f rss_after_mb=%.1f\n",
              (long long)model.knownRows(), (long long)writer.rowsWritten(), int(end), seconds, keySeconds, before / 1048576.0,
              rssBytes() / 1048576.0);

  // SQLite's own shell printing the same columns and rows of the same file, in this run.
  const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite.isEmpty()) {
    std::printf("sqlite3_seconds=n/a (no sqlite3 on PATH)\n");
  } else {
    QProcess shell;
    shell.setStandardOutputFile(tmp.path() + QStringLiteral("/sqlite.csv"));
    clock.restart();
    shell.start(sqlite, {QStringLiteral("-csv"), QStringLiteral("-header"), path,
                         QStringLiteral("SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 接続日時, ｻｰﾋﾞｽ状態, 対象URL FROM WWW ORDER BY 接続日時 DESC")});
    shell.waitForFinished(-1);
    const double base = clock.elapsed() / 1000.0;
    std::printf("sqlite3_seconds=%.3f ratio=%.2f\n", base, base > 0 ? seconds / base : 0.0);
  }
  return end == CsvEnd::Failed ? 1 : 0;
}
