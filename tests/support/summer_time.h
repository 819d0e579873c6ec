#pragma once
// Local zones with summer time, and a log over the days their clocks change: what a list
// of logged times must show whatever the zone of the machine that shows it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <ctime>

// The process runs in `zone` (TZ) while this lives; the zone it had before afterwards.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~LocalZone() {
    if (had_) qputenv("TZ", before_);
    else qunsetenv("TZ");
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

  // Whether the zone is in force: its summer noon is not the same instant as UTC noon
  // (false when the machine has no zone data, where a test would prove nothing).
  static bool inForce() { return QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc() != 0; }

 private:
  bool had_;
  QByteArray before_;
};

// The zones of the tests, each with its two changes of the clock in 2026: the hour it
// skips in spring and the hour it sees twice in autumn.
struct ZoneChanges {
  const char* zone;
  const char* skipped;   // "yyyy-MM-dd HH"
  const char* repeated;  // "yyyy-MM-dd HH"
};
inline const ZoneChanges kSummerTimeZones[] = {
    {"Europe/Berlin", "2026-03-29 02", "2026-10-25 02"},
    {"America/New_York", "2026-03-08 02", "2026-11-01 01"},
};

// One logged request: its time as stored ("yyyy-MM-dd HH:mm:ss") and a URL of its own.
struct LoggedRequest {
  QString time, url;
  bool operator<(const LoggedRequest& o) const { return time != o.time ? time < o.time : url < o.url; }
  bool operator==(const LoggedRequest& o) const { return time == o.time && url == o.url; }
};

// The hours 01 to 03 of each day on which either zone changes its clock, every time
// logged twice (as in an hour seen twice). Newest first, a list of pages of 256 rows has
// each zone's odd hours across a page boundary: rows 200-299 (New York's repeated hour),
// 450-549 (Berlin's), 750-849 (Berlin's skipped hour), 1000-1099 (New York's).
inline QList<LoggedRequest> summerTimeLog() {
  struct Hour {
    const char* day;
    int hour, rows;
  };
  const Hour hours[] = {
      {"2026-03-08", 1, 100}, {"2026-03-08", 2, 100}, {"2026-03-08", 3, 50},
      {"2026-03-29", 1, 100}, {"2026-03-29", 2, 100}, {"2026-03-29", 3, 100},
      {"2026-10-25", 1, 100}, {"2026-10-25", 2, 100}, {"2026-10-25", 3, 150},
      {"2026-11-01", 1, 100}, {"2026-11-01", 2, 100}, {"2026-11-01", 3, 100},
  };
  QList<LoggedRequest> out;
  for (const Hour& h : hours)
    for (int i = 0; i < h.rows; ++i) {
      const int second = (i / 2) * 3600 / (h.rows / 2);
      out << LoggedRequest{QStringLiteral("%1 %2:%3:%4")
                               .arg(QString::fromLatin1(h.day))
                               .arg(h.hour, 2, 10, QChar('0'))
                               .arg(second / 60, 2, 10, QChar('0'))
                               .arg(second % 60, 2, 10, QChar('0')),
                           QStringLiteral("/r%1.htm").arg(out.size())};
    }
  return out;
}

// The log as the lines of a server's log of the W3SVC kind (times as the clock showed them).
inline QByteArray summerTimeLines(const QList<LoggedRequest>& log) {
  QByteArray out;
  for (const LoggedRequest& r : log) {
    const QDate day = QDate::fromString(r.time.left(10), Qt::ISODate);
    out += QStringLiteral("10.0.0.1, -, %1/%2/%3, %4, W3SVC1, WEB1, 10.0.0.1, 10, 300, 1000, 200, 0, GET, %5, -,\r\n")
               .arg(day.month())
               .arg(day.day())
               .arg(day.year() % 100, 2, 10, QChar('0'))
               .arg(r.time.mid(11), r.url)
               .toLatin1();
  }
  return out;
}

// A stored time as a list shows it: "2026-03-08 02:05:00" as "2026/03/08 2:05:00".
inline QString shownTime(const QString& stored) {
  QString t = stored;
  t[4] = t[7] = u'/';
  if (t[11] == u'0') t.remove(11, 1);
  return t;
}

// The times of `log`, newest first (or oldest first), as a list shows them.
inline QStringList shownTimes(QList<LoggedRequest> log, bool newestFirst) {
  std::sort(log.begin(), log.end());
  if (newestFirst) std::reverse(log.begin(), log.end());
  QStringList out;
  for (const LoggedRequest& r : log) out << shownTime(r.time);
  return out;
}
