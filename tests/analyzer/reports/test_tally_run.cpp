#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_run.h"

#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

// The table as the grid shows it: captions, then one line per row.
QStringList table(db::RecordSet& rs, const TallySpec& spec) {
  QStringList out{TallyCaptions(rs, spec).join(u',')};
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    QStringList cells;
    for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.text(i);
    out << cells.join(u',');
  }
  return out;
}

}  // namespace

TEST(TallyRun, UrlTallyAndBothCrossTallies) {
  TestEnv env;
  const QString path = env.path("log.mdb");
  // 2003-01-05 is a Sunday, 2004-01-06 a Tuesday.
  MakeWww(path, {{"9.1.1.1", "2003-01-05 09:00:00", "/b.htm"},
                 {"10.0.0.2", "2003-01-05 10:00:00", "/a.htm"},
                 {"10.0.0.2", "2003-01-05 10:30:00", "/a.htm"},
                 {"10.0.0.2", "2004-01-06 11:00:00", "/b.htm"},
                 {"9.1.1.1", "2004-01-06 12:00:00", "/c.htm", "2"}});
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);

  // Equal counts in URL order.
  TallySpec url{TallyReport::Url, QString(), 0};
  auto rs = OpenTally(*database, url);
  EXPECT_EQ(table(*rs, url), (QStringList{"対象URL,ｱｸｾｽ数", "/a.htm,2", "/b.htm,2", "/c.htm,1"}));
  TallySpec ok{TallyReport::Url, TallyWhere(QStringLiteral("ｼｽﾃﾑ状態 = '0'"), QStringLiteral("対象URL Like '/b*'")), 0};
  rs = OpenTally(*database, ok);
  EXPECT_EQ(table(*rs, ok), (QStringList{"対象URL,ｱｸｾｽ数", "/b.htm,2"}));

  // Addresses as text (10.0.0.2 before 9.1.1.1), empty cells, totals.
  TallySpec client{TallyReport::ClientUrl, QString(), 0};
  rs = OpenTally(*database, client);
  EXPECT_EQ(table(*rs, client), (QStringList{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,ｱｸｾｽ集計,/a.htm,/b.htm,/c.htm", "10.0.0.2,3,2,1,",
                                             "9.1.1.1,2,,1,1"}));

  // January of two years in one month column; weekdays named.
  TallySpec month{TallyReport::UrlTime, QString(), BucketMonth};
  rs = OpenTally(*database, month);
  EXPECT_EQ(table(*rs, month), (QStringList{"対象URL,ｱｸｾｽ集計,1", "/a.htm,2,2", "/b.htm,2,2", "/c.htm,1,1"}));
  TallySpec weekday{TallyReport::UrlTime, QString(), BucketWeekday};
  rs = OpenTally(*database, weekday);
  EXPECT_EQ(table(*rs, weekday), (QStringList{"対象URL,ｱｸｾｽ集計,日,火", "/a.htm,2,2,", "/b.htm,2,1,1", "/c.htm,1,,1"}));

  // An empty view is no failure.
  TallySpec none{TallyReport::ClientUrl, QStringLiteral("WHERE 対象URL = 'x'"), 0};
  rs = OpenTally(*database, none);
  EXPECT_EQ(rs->recordCount(), 0);
}
