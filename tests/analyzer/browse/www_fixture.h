#pragma once
// Small WWW databases for the browsing tests.

#include "analyzer/store/log_store.h"
#include "platform/db/engine.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

struct WwwRow {
  const char* client;
  const char* time;  // "YYYY-MM-DD HH:MM:SS"
  const char* url;
  const char* winStatus = "0";
  const char* status = "OK";
};

// Writes a new WWW database at `path` holding `rows`.
inline void MakeWww(const QString& path, std::initializer_list<WwwRow> rows) {
  MakeLogDb(path);
  auto database = db::Database::open(path);
  database->beginTransaction();
  for (const WwwRow& r : rows) {
    database->execute(QStringLiteral("INSERT INTO WWW VALUES ('%1', '-', '%2', 'W3SVC1', 'SRV', '10.0.0.1', "
                                     "15, 300, 4000, '%3', '%4', 'GET', '%5', '-')")
                          .arg(QString::fromUtf8(r.client), QString::fromUtf8(r.time), QString::fromUtf8(r.status),
                               QString::fromUtf8(r.winStatus), QString::fromUtf8(r.url)));
  }
  database->commit();
  database->close();
}

// Three days of requests from private and global addresses, one failed request.
inline void MakeSampleWww(const QString& path) {
  MakeWww(path, {
      {"192.168.1.5", "2003-01-05 09:00:00", "/index.htm"},
      {"192.168.1.6", "2003-01-05 10:00:00", "/img/a.gif"},
      {"10.1.2.3", "2003-01-06 11:00:00", "/Default.htm"},
      {"202.150.0.9", "2003-01-06 12:00:00", "/data/file.zip"},
      {"202.160.1.1", "2003-01-07 13:00:00", "/missing.htm", "2", "ﾌｧｲﾙが見つかりません"},
      {"61.2.3.4", "2003-01-07 14:00:00", "/cgi/run.cgi"},
  });
}
