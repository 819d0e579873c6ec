#pragma once
// Small logs and databases for the store tests.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"
#include "tests/support/test_env.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace fixture {

// One log line; `date`, `url` and `client` vary, the rest is fixed.
inline QByteArray line(const char* client, const char* date, const char* time, const char* url,
                       const char* params = "-", const char* status = "200") {
  return QByteArray(client) + ", -, " + date + ", " + time + ", W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, " + status +
         ", 0, GET, " + url + ", " + params + ",\r\n";
}

// A session whose work database lives in the test folder.
inline Session session(const TestEnv& env) {
  Session s;
  s.tempDir = env.dir();
  s.appDir = env.dir();
  return s;
}

// Every row of WWW in stored order, as text, for comparing databases.
inline QStringList rows(const QString& path, const QString& order = QStringLiteral("rowid")) {
  QStringList out;
  sqlite3* h = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = ("SELECT * FROM WWW ORDER BY " + order).toUtf8();
  if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList cells;
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      out << cells.join(u'|');
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

// Runs SQL on a new or existing SQLite file (for databases that are not ours).
inline void sql(const QString& path, const char* text) {
  sqlite3* h = nullptr;
  sqlite3_open(path.toUtf8().constData(), &h);
  sqlite3_exec(h, text, nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// An observer that records what the progress window would show and can ask to stop.
struct Observer : ImportObserver {
  int stopAfterChecks = -1;  // stopRequested() answers true once, at this check
  int checks = 0, declined = 0, begun = 0, ended = 0;
  QStringList captions, label1;
  void begin() override { ++begun; }
  void end() override { ++ended; }
  void setCaption(const QString& t) override { captions << t; }
  void setLabel1(const QString& t) override { label1 << t; }
  bool stopRequested() override { return checks++ == stopAfterChecks; }
  void stopDeclined() override { ++declined; }
};

}  // namespace fixture
