#include "analyzer/browse/list_grid.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/browse/view_listing.h"
#include "analyzer/browse/period.h"
#include "analyzer/browse/view_span.h"
#include "analyzer/store/log_store.h"
#include "analyzer/output/csv_writer.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

namespace {

QStringList listing(const QString& path, const ViewListingRequest& req, ViewListing* out = nullptr,
                    std::optional<Preferences> prefs = std::nullopt) {
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  ViewListing l;
  const auto error =
      BuildViewListing(req, prefs ? *prefs : ReadPreferences(SettingsStore::analyzer()), *database, l);
  if (error) return {QStringLiteral("error: ") + *error};
  if (out) *out = l;
  auto rs = database->openRecordSet(l.query, db::RecordSetKind::Dynaset);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CsvOptions shown;
  shown.columns = l.columns;
  CsvWriter(shown).write(*rs, buffer);
  QStringList lines;
  for (const QString& line : QString::fromUtf8(buffer.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    lines << line + QStringLiteral("\r\n");
  return lines;
}

QStringList clients(const QStringList& lines) {
  QStringList c;
  for (int i = 1; i < lines.size(); ++i) c << lines[i].section(u',', 0, 0);
  return c;
}

}  // namespace

TEST(ViewListing, EveryViewAgainstTheTable) {
  TestEnv env;
  const QString path = env.path("v.mdb");
  MakeSampleWww(path);
  SettingsStore::analyzer().write("PrivateIP", "IP1", "10.*");

  ViewListingRequest all;
  const QStringList lines = listing(path, all);
  EXPECT_EQ(lines.first(), QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL\r\n"));
  EXPECT_EQ(lines[1], QStringLiteral("61.2.3.4,2003/01/07 14:00:00,OK,/cgi/run.cgi\r\n"));  // newest first
  EXPECT_EQ(lines.size(), 7);

  struct Case {
    int kind;
    bool okOnly;
    std::optional<QStringList> patterns;
    QStringList expected;
  } cases[] = {
      {ViewPrivate, false, std::nullopt, {"10.1.2.3", "192.168.1.6", "192.168.1.5"}},
      {ViewGlobal, true, std::nullopt, {"61.2.3.4", "202.150.0.9"}},
      {ViewSpecified, false, QStringList{"not 202.1?0.*"}, {"61.2.3.4", "10.1.2.3", "192.168.1.6", "192.168.1.5"}},
      {ViewSpecified, false, QStringList{"202.1?0.*"}, {"202.160.1.1", "202.150.0.9"}},
      {ViewErrors, true, std::nullopt, {"202.160.1.1"}},
      // A quote typed into a pattern matches nothing instead of breaking the query.
      {ViewSpecified, false, QStringList{"1' OR '1'='1"}, {}},
  };
  for (const Case& c : cases) {
    ViewListingRequest r;
    r.kind = c.kind;
    r.okOnly = c.okOnly;
    r.patterns = c.patterns;
    EXPECT_EQ(clients(listing(path, r)), c.expected) << c.kind;
  }
}

TEST(ViewListing, PeriodWeekdaysAndTarget) {
  TestEnv env;
  const QString path = env.path("v.mdb");
  MakeSampleWww(path);
  ViewListingRequest r;
  r.from = QDate(2003, 1, 5);
  r.to = QDate(2003, 1, 6);
  r.weekdays = {1};  // 2003/01/05 is a Sunday
  EXPECT_EQ(clients(listing(path, r)), (QStringList{"192.168.1.6", "192.168.1.5"}));

  ViewListingRequest t;
  t.target = TargetSpecified;
  t.url = QStringLiteral("not /img/*");
  EXPECT_EQ(listing(path, t).size(), 6);
  t.target = TargetHomePages;
  EXPECT_EQ(clients(listing(path, t)), (QStringList{"61.2.3.4", "202.160.1.1", "10.1.2.3", "192.168.1.5"}));
  t.target = TargetDefaultDocs;
  EXPECT_EQ(clients(listing(path, t)), (QStringList{"10.1.2.3"}));

  ViewListingRequest errors;
  errors.kind = ViewErrors;
  ViewListing l;
  listing(path, errors, &l);
  EXPECT_TRUE(l.columns.contains(store::ColStatus));
}

TEST(ViewListing, FollowsThePreferencesItIsGiven) {
  TestEnv env;
  const QString path = env.path("v.mdb");
  MakeSampleWww(path);
  Preferences p = ReadPreferences(SettingsStore::analyzer());
  p.specifiedAddress = QStringLiteral("202.*");
  p.ryakuField = QStringLiteral("対象URL, ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ");
  p.homePageExts = QStringLiteral("cgi");
  ViewListingRequest r;
  r.kind = ViewSpecified;
  EXPECT_EQ(listing(path, r, nullptr, p), (QStringList{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,対象URL\r\n", "202.160.1.1,/missing.htm\r\n",
                                                      "202.150.0.9,/data/file.zip\r\n"}));
  r.kind = ViewAll;
  r.target = TargetHomePages;
  EXPECT_EQ(clients(listing(path, r, nullptr, p)), QStringList{"61.2.3.4"});
}

TEST(ViewListing, RefusedRequests) {
  TestEnv env;
  const QString path = env.path("v.mdb");
  MakeSampleWww(path);
  SettingsStore::analyzer().write("PrivateIP", "IP0", "");
  ViewListingRequest r;
  r.kind = ViewPrivate;
  EXPECT_TRUE(listing(path, r).first().startsWith("error: "));
  r.kind = ViewAll;
  r.from = QDate(2003, 1, 7);
  r.to = QDate(2003, 1, 5);
  EXPECT_TRUE(listing(path, r).first().startsWith("error: "));
}

namespace {

// Days with data by reading every matching row: the distinct dates, to check the seeks against.
int daysByScan(const QString& dbPath, const QString& condition) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  const QString w = condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition;
  auto rs = database->openRecordSet(QStringLiteral("select DISTINCT DateValue(接続日時) from WWW ") + w +
                                        QStringLiteral(" group by DateValue(接続日時)"),
                                    db::RecordSetKind::Snapshot);
  return int(rs->recordCount());
}

}  // namespace

TEST(ViewSpan, DaysAndEmptyTable) {
  TestEnv env;
  const QString path = env.path("v.mdb");
  MakeSampleWww(path);
  ViewSpanInfo span;
  ReadViewSpan(span, path, SpanFilter{});
  EXPECT_EQ(span.oldest, db::wallClock(QDate(2003, 1, 5), QTime(9, 0)));
  EXPECT_EQ(span.newest, db::wallClock(QDate(2003, 1, 7), QTime(14, 0)));
  EXPECT_EQ(span.calendarDays, 3);
  EXPECT_EQ(span.daysWithData, 3);
  EXPECT_EQ(daysByScan(path, AccessErrorCondition()), 1);

  const QString empty = env.path("e.mdb");
  MakeWww(empty, {});
  ViewSpanInfo none;
  ReadViewSpan(none, empty, SpanFilter{});
  EXPECT_EQ(none.daysWithData, 0);
  EXPECT_FALSE(none.oldest.isValid());
}

// Days found by seeking along the index equal the days of reading every row, for periods,
// weekday sets, the normal-access-only condition and a view without rows.
TEST(ViewSpan, SeeksGiveWhatTheScanGives) {
  TestEnv env;
  const QString path = env.path("gen.mdb");
  MakeGeneratedWww(path, 2000, 11, QDate(2003, 12, 25), 40);

  struct Case {
    QDate from, to;
    std::array<int, 8> flags;
    QString rows;
  };
  const std::array<int, 8> all{1, 1, 1, 1, 1, 1, 1, 1}, weekend{0, 1, 0, 0, 0, 0, 0, 1}, monday{0, 0, 1, 0, 0, 0, 0, 0};
  const Case cases[] = {
      {QDate(), QDate(), all, QString()},
      {QDate(), QDate(), all, OkOnlyCondition()},
      {QDate(2003, 12, 27), QDate(2004, 1, 20), all, QString()},
      {QDate(2003, 12, 1), QDate(2004, 3, 1), weekend, QString()},
      {QDate(2004, 1, 1), QDate(2004, 1, 31), monday, OkOnlyCondition()},
      {QDate(2004, 1, 2), QDate(2004, 1, 2), all, QString()},
      {QDate(2005, 1, 1), QDate(2005, 2, 1), all, QString()},  // no rows
      {QDate(), QDate(), all, QStringLiteral("ｼｽﾃﾑ状態 = 'none'")},
  };
  for (const Case& c : cases) {
    PeriodSelectionInfo period;
    if (c.from.isValid()) {
      period.startPos = 0;
      period.start = c.from;
      period.end = c.to;
      period.weekdays = c.flags;
    }
    ViewSpanInfo bySeeks;
    ReadViewSpan(bySeeks, path, SpanFilterOf(period, c.rows));

    const QString condition = JoinPeriod(c.rows, c.from.isValid() ? PeriodConditionText(c.from, c.to, c.flags) : QString());
    auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    const QString w = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    const QVariant oldest = database->singleValue(QStringLiteral("SELECT Min(接続日時) FROM WWW") + w);
    const QVariant newest = database->singleValue(QStringLiteral("SELECT Max(接続日時) FROM WWW") + w);
    const std::string label = (c.from.toString(Qt::ISODate) + u' ' + c.rows).toStdString();
    EXPECT_EQ(bySeeks.daysWithData, daysByScan(path, condition)) << label;
    EXPECT_EQ(bySeeks.oldest, db::wallClockOf(oldest.toString())) << label;
    EXPECT_EQ(bySeeks.newest, db::wallClockOf(newest.toString())) << label;
  }
}
