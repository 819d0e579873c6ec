// Logged times in zones with summer time: a time of an hour the zone skips or sees twice
// is a value, a text and a clock to count on exactly as logged, from either kind of set.

#include "platform/db/engine.h"
#include "tests/support/summer_time.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace db;

namespace {

// Times at and around the changes of the clock of both zones, oldest first.
const char* const kOddTimes[] = {
    "2026-03-08 01:59:59", "2026-03-08 02:00:00", "2026-03-08 02:30:00", "2026-03-08 02:59:59",
    "2026-03-08 03:00:00", "2026-03-29 02:00:00", "2026-03-29 02:30:00", "2026-03-29 03:00:00",
    "2026-10-25 01:59:59", "2026-10-25 02:30:00", "2026-10-25 02:59:59", "2026-10-25 03:00:00",
    "2026-11-01 00:59:59", "2026-11-01 01:00:00", "2026-11-01 01:30:00", "2026-11-01 02:00:00",
};
constexpr int kOddCount = int(std::size(kOddTimes));

QString stored(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
std::string onTheClock(const QString& day, const char* time, int seconds) {
  return stored(wallClockOf(day + u' ' + QLatin1String(time)).addSecs(seconds)).toStdString();
}

}  // namespace

TEST(SummerTimeValues, ATimeKeepsItsClockInEveryZone) {
  for (const ZoneChanges& z : kSummerTimeZones) {
    LocalZone zone(z.zone);
    ASSERT_TRUE(LocalZone::inForce()) << z.zone;
    for (const char* t : kOddTimes) {
      SCOPED_TRACE(std::string(z.zone) + ' ' + t);
      const QString text = QString::fromLatin1(t);
      EXPECT_EQ(displayText(text, FieldType::DateTime).toStdString(), shownTime(text).toStdString());
      const QDateTime at = wallClockOf(text);
      ASSERT_TRUE(at.isValid());
      EXPECT_EQ(stored(at).toStdString(), text.toStdString());
      EXPECT_EQ(displayText(at, FieldType::DateTime).toStdString(), shownTime(text).toStdString());
      // As the server writes it, and as a literal of the dialect reads.
      EXPECT_EQ(wallClockOf(QString(text).replace(u' ', u'T')), at);
      EXPECT_EQ(wallClockOf(QString(text).replace(u'-', u'/')), at);
    }
    // Hours counted on the logged clock: one hour on from 01:30 is 02:30, skipped or not;
    // one hour back from 03:30 is 02:30, seen twice or not.
    for (const char* day : {"2026-03-08", "2026-03-29", "2026-10-25", "2026-11-01"}) {
      SCOPED_TRACE(std::string(z.zone) + ' ' + day);
      const QString d = QString::fromLatin1(day);
      EXPECT_EQ(onTheClock(d, "01:30:00", 3600), (d + QStringLiteral(" 02:30:00")).toStdString());
      EXPECT_EQ(onTheClock(d, "03:30:00", -3600), (d + QStringLiteral(" 02:30:00")).toStdString());
      EXPECT_EQ(onTheClock(d, "00:30:00", 3 * 3600), (d + QStringLiteral(" 03:30:00")).toStdString());
    }
  }
  EXPECT_FALSE(wallClockOf(QStringLiteral("2026-02-30 01:00:00")).isValid());
  EXPECT_FALSE(wallClockOf(QStringLiteral("2026-03-29 24:00:00")).isValid());
  EXPECT_FALSE(wallClockOf(QStringLiteral("2026-03-29")).isValid());
}

// Both kinds of set over a file: the values, their order and the texts as logged.
TEST(SummerTimeValues, SetsGiveTheLoggedTimesInOrder) {
  TestEnv env;
  auto database = Database::create(env.path(QStringLiteral("t.mdb")));
  database->createTable(QStringLiteral("T"), {{QStringLiteral("n"), FieldType::Long, 0},
                                              {QStringLiteral("d"), FieldType::DateTime, 0}});
  {
    auto app = database->appender(QStringLiteral("T"));
    database->beginTransaction();
    int n = 0;
    for (const char* t : kOddTimes) {
      app->bindInt64(0, n++);
      app->bindText(1, t, 19);
      app->append();
    }
    database->commit();
  }
  for (const ZoneChanges& z : kSummerTimeZones) {
    LocalZone zone(z.zone);
    for (const RecordSetKind kind : {RecordSetKind::Dynaset, RecordSetKind::Snapshot}) {
      SCOPED_TRACE(std::string(z.zone) + (kind == RecordSetKind::Dynaset ? " keys" : " snapshot"));
      auto rs = database->openRecordSet(QStringLiteral("SELECT n, d FROM T ORDER BY d DESC"), kind);
      ASSERT_EQ(rs->recordCount(), kOddCount);
      QDateTime later;
      int row = 0;
      for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++row) {
        const QString text = QString::fromLatin1(kOddTimes[kOddCount - 1 - row]);
        const QVariant v = rs->value(1);
        ASSERT_EQ(v.typeId(), QMetaType::QDateTime) << text.toStdString();
        EXPECT_EQ(stored(v.toDateTime()).toStdString(), text.toStdString());
        EXPECT_EQ(rs->text(1).toStdString(), shownTime(text).toStdString());
        // Values compare as the clock reads, never as the instants of this machine's zone.
        if (later.isValid()) EXPECT_LT(v.toDateTime(), later) << text.toStdString();
        later = v.toDateTime();
      }
      EXPECT_EQ(row, kOddCount);
    }
  }
}
