#pragma once
// Small logs and databases for the store tests.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"
#include "tests/support/test_env.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QFileInfo>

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

// Every row of WWW in stored order, as stored text, for comparing databases.
inline QStringList rows(const QString& path, const QString& order = QStringLiteral("rowid")) {
  QStringList out;
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  auto rs = database->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY ") + order);
  for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
    QStringList cells;
    for (int i = 0; i < rs->fieldCount(); ++i) {
      const QVariant v = rs->value(i);
      cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                   : v.toString());
    }
    out << cells.join(u'|');
  }
  return out;
}

// Runs statements separated by ";" on a new or existing database file (for databases
// that are not ours).
inline void sql(const QString& path, const char* text) {
  auto database = QFileInfo::exists(path) ? db::Database::open(path) : db::Database::create(path);
  for (const QString& statement : QString::fromUtf8(text).split(u';', Qt::SkipEmptyParts))
    if (!statement.trimmed().isEmpty()) database->execute(statement);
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
