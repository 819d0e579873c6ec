// The list window over a file in zones with summer time: rows of an hour the zone skips or
// sees twice are in order, on their pages and shown as logged, and so are the period of
// the data and the span of the view.

#include "analyzer/browse/log_grid_model.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"
#include "tests/support/summer_time.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// `log` as a WWW database, indexed and with its period read as an import leaves it.
void makeLog(const QString& path, const QList<LoggedRequest>& log, Session& session) {
  MakeLogDb(path);
  {
    auto database = db::Database::open(path);
    auto app = database->appender(store::kTable);
    database->beginTransaction();
    for (const LoggedRequest& r : log) {
      const QByteArray time = r.time.toLatin1();
      app->bindText(store::ColClient, QStringLiteral("10.0.0.1"));
      app->bindText(store::ColTime, time.constData(), int(time.size()));
      app->bindText(store::ColUrl, r.url);
      app->bindText(store::ColWinStatus, QStringLiteral("0"));
      app->append();
    }
    database->commit();
  }
  IndexLogDb(session, path);
}

void waitUntilComplete(const LogGridModel& model) {
  QDeadlineTimer deadline(10000);
  while (!model.isComplete() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Where two lists first part ("" when they do not).
std::string firstDifference(const QStringList& got, const QStringList& want) {
  for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i)
    if (got.value(i) != want.value(i))
      return QStringLiteral("row %1: \"%2\", not \"%3\"").arg(i).arg(got.value(i), want.value(i)).toStdString();
  return {};
}

std::string stored(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); }

}  // namespace

TEST(SummerTimeList, EveryRowInOrderAndShownAsLogged) {
  TestEnv env;
  const QString path = env.path(QStringLiteral("log.mdb"));
  QList<LoggedRequest> log = summerTimeLog();
  Session session;
  makeLog(path, log, session);
  std::sort(log.begin(), log.end());
  for (const ZoneChanges& z : kSummerTimeZones) {
    LocalZone zone(z.zone);
    ASSERT_TRUE(LocalZone::inForce()) << z.zone;
    auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    for (const bool newestFirst : {true, false}) {
      SCOPED_TRACE(std::string(z.zone) + (newestFirst ? " newest first" : " oldest first"));
      LogGridModel model;
      model.setRecordSet(database->openRecordSet(
          QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時") + (newestFirst ? QStringLiteral(" DESC") : QString()),
          db::RecordSetKind::Dynaset));
      waitUntilComplete(model);
      ASSERT_EQ(model.rowCount(), log.size());
      QStringList times;
      QList<LoggedRequest> rows;
      for (int r = 0; r < model.rowCount(); ++r) {
        times << model.data(model.index(r, store::ColTime)).toString();
        rows << LoggedRequest{QString::fromStdString(stored(model.cellValue(r, store::ColTime).toDateTime())),
                             model.cellText(r, store::ColUrl)};
      }
      EXPECT_EQ(firstDifference(times, shownTimes(log, newestFirst)), "");
      // Each row once, its value the clock it was logged at.
      std::sort(rows.begin(), rows.end());
      EXPECT_TRUE(rows == log);
    }
  }
}

// A log whose first and last rows and whose days begin and end in the odd hours.
TEST(SummerTimeList, PeriodAndSpanAreTheLoggedTimes) {
  TestEnv env;
  const QString path = env.path(QStringLiteral("odd.mdb"));
  const QList<LoggedRequest> log = {{"2026-03-08 02:15:00", "/a.htm"}, {"2026-03-08 02:45:00", "/b.htm"},
                                    {"2026-03-29 02:15:00", "/c.htm"}, {"2026-03-29 02:45:00", "/d.htm"},
                                    {"2026-10-25 02:15:00", "/e.htm"}, {"2026-10-25 02:45:00", "/f.htm"},
                                    {"2026-11-01 01:15:00", "/g.htm"}, {"2026-11-01 01:45:00", "/h.htm"}};
  for (const ZoneChanges& z : kSummerTimeZones) {
    SCOPED_TRACE(z.zone);
    LocalZone zone(z.zone);
    ASSERT_TRUE(LocalZone::inForce()) << z.zone;
    Session session;
    makeLog(path, log, session);
    EXPECT_EQ(stored(session.periodFirst), "2026-03-08 02:15:00");
    EXPECT_EQ(stored(session.periodLast), "2026-11-01 01:45:00");

    ViewSpanInfo whole;
    ReadViewSpan(whole, path, SpanFilter{});
    EXPECT_EQ(stored(whole.oldest), "2026-03-08 02:15:00");
    EXPECT_EQ(stored(whole.newest), "2026-11-01 01:45:00");
    EXPECT_EQ(whole.daysWithData, 4);
    EXPECT_EQ(whole.calendarDays, QDate(2026, 3, 8).daysTo(QDate(2026, 11, 1)) + 1);

    // A period of each day a clock changes on: the first and last rows of that day.
    for (int i = 0; i < log.size(); i += 2) {
      SpanFilter day;
      day.from = day.to = QDate::fromString(log[i].time.left(10), Qt::ISODate);
      ViewSpanInfo span;
      ReadViewSpan(span, path, day);
      EXPECT_EQ(stored(span.oldest), log[i].time.toStdString());
      EXPECT_EQ(stored(span.newest), log[i + 1].time.toStdString());
      EXPECT_EQ(span.daysWithData, 1);
    }
  }
}
