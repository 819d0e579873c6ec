// CSV figures of a list window's rows: bench_csv [ROWS] [DB]
//
// Builds (or reuses) a WWW database of ROWS rows (default 5,000,000), opens the
// all-address view's rows as a list window's model does, and writes its four default
// columns in code page 932 the way "出力" does. Prints the seconds spent and the resident
// memory before and after, then times sqlite3 -csv printing the same columns and rows of
// the same file, for comparison.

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

namespace {

long rssBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

void buildDb(const QString& path, qint64 rows) {
  MakeLogDb(path);
  {
    auto database = db::Database::open(path);
    database->beginTransaction();
    auto app = database->appender(QStringLiteral("WWW"));
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    char client[32], url[64];
    for (qint64 i = 0; i < rows; ++i) {
      std::snprintf(client, sizeof client, i % 3 ? "192.168.%d.%d" : "61.%d.%d.9", int(i / 7 % 250), int(i % 250));
      std::snprintf(url, sizeof url, "/dir%d/page%d.htm", int(i % 37), int(i % 4999));
      app->bindText(0, client, int(std::strlen(client)));
      app->bindText(1, "-", 1);
      app->bindDateTime(2, start.addSecs(i * 6));
      app->bindText(3, "W3SVC1", 6);
      app->bindText(4, "WEB01", 5);
      app->bindText(5, "10.0.0.1", 8);
      app->bindInt64(6, i % 900);
      app->bindInt64(7, 300 + i % 50);
      app->bindInt64(8, 4000 + i % 7000);
      app->bindText(9, "200(正常)");
      app->bindText(10, i % 41 ? "0" : "2", 1);
      app->bindText(11, "GET", 3);
      app->bindText(12, url, int(std::strlen(url)));
      app->bindText(13, "-", 1);
      app->append();
    }
    app.reset();
    database->commit();
  }
  Session s;
  IndexLogDb(s, path);
}

}  // namespace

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
