#pragma once
// The large WWW database the list benchmarks share: rows six seconds apart from
// 2025-01-01, a third from global addresses, one in 41 failed, 4,999 URLs in 37 folders;
// indexed as an import leaves it.

#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "bench/bench_memory.h"
#include "platform/db/engine.h"

#include <QDateTime>
#include <QString>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Writes the database of `rows` rows at `path`.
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
