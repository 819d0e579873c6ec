#pragma once
// The server side of the window benchmarks: `--server URL` on their command
// line names a server (the two-shard local cluster of scripts/cluster, say)
// whose database bench<ROWS> is given the rows of the benchmark's database
// file, once, through the same upload the analyzer's merge uses. The windows
// are then measured on the file and on the server in the same run.

#include <QElapsedTimer>
#include <cstdio>
#include <optional>

#include "analyzer/store/log_store.h"
#include "analyzer/store/server_transfer.h"

namespace {

std::optional<db::ServerLogin> benchServer(int& argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--server") {
      db::ServerLogin login;
      login.url = QString::fromLocal8Bit(argv[i + 1]);
      for (int j = i; j + 2 < argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      return login;
    }
  return std::nullopt;
}

// Makes the server's database hold the file's rows (spread over the cluster
// "tavrin" when the server has it); false when it cannot.
bool fillServer(db::ServerLogin& login, const QString& file, qint64 rows) {
  login.database = QStringLiteral("bench%1").arg(rows);
  try {
    auto server = db::ServerDatabase::connect(login);
    const auto& fields = store::wwwFields();
    const QString cluster = qEnvironmentVariable("BENCH_CLUSTER", QStringLiteral("tavrin"));  // "" for one server
    server->createLayout(store::kTable, fields, fields[store::ColTime].name, cluster);
    const qint64 held = server->singleValue(QStringLiteral("SELECT Count(*) FROM WWW")).toLongLong();
    if (held == rows) return true;
    if (held != 0) {
      std::fprintf(stderr, "bench: %s holds %lld rows, not %lld: drop it first\n", qPrintable(server->shownName()),
                   held, rows);
      return false;
    }
    QElapsedTimer t;
    t.start();
    ImportObserver quiet;
    const ServerImportReport r = UploadDatabases(*server, {file}, false, quiet, {});
    if (!r.failure.isEmpty()) {
      std::fprintf(stderr, "bench: upload failed: %s\n", qPrintable(r.failure));
      return false;
    }
    std::printf("upload to server %10.3f s  (%lld rows, %s)\n", t.elapsed() / 1000.0, r.rows,
                qPrintable(server->shownName()));
    return true;
  } catch (const db::DbError& e) {
    std::fprintf(stderr, "bench: %s\n", qPrintable(e.text()));
    return false;
  }
}

}  // namespace
