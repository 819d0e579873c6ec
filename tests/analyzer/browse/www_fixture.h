#pragma once
// Small WWW databases for the browsing tests.

#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"

#include <QDateTime>
#include <QRandomGenerator>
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

// A generated log for checking one way of counting against another: `rows` requests at
// random times over `days` days from `start` with every fifth day left out, one in nine
// failed, two in three to "/a.htm" and the rest to "/b.gif". Indexed as an import leaves it.
inline void MakeGeneratedWww(const QString& path, int rows, quint32 seed, const QDate& start, int days) {
  MakeLogDb(path);
  {
    auto database = db::Database::open(path);
    database->beginTransaction();
    auto app = database->appender(QStringLiteral("WWW"));
    QRandomGenerator random(seed);
    for (int i = 0; i < rows; ++i) {
      int day = random.bounded(days);
      if (day % 5 == 2) ++day;
      app->bindText(0, QStringLiteral("10.0.0.%1").arg(random.bounded(5)));
      app->bindDateTime(2, QDateTime(start, QTime(0, 0)).addDays(day).addSecs(random.bounded(86400)));
      for (int c : {1, 3, 4, 5, 9, 11, 13}) app->bindText(c, QStringLiteral("-"));
      for (int c : {6, 7, 8}) app->bindInt64(c, 0);
      app->bindText(10, random.bounded(9) ? QStringLiteral("0") : QStringLiteral("2"));
      app->bindText(12, random.bounded(3) ? QStringLiteral("/a.htm") : QStringLiteral("/b.gif"));
      app->append();
    }
    app.reset();
    database->commit();
  }
  Session session;
  IndexLogDb(session, path);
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
