/*
 * Builds a log in which each of four URL columns ranks the three clients differently, then opens
 * the client-by-URL cross tab. For each URL column it builds a clause with SortClause and re-sorts
 * the record set by it. The URLs include a pair that differ only in letter case and names with
 * brackets and a quote. A clause that named the wrong column or quoted a name badly would
 * therefore show up as a wrong order or an exception.
 */
#include "analyzer/browse/view_query.h"
#include "analyzer/reports/tally_run.h"

#include "tests/analyzer/browse/www_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

// A header click on a cross tab's column sorts by that column, whatever the URL that names
// it holds: brackets, quotes, or only another letter case than its neighbour.
TEST(TallySort, EveryUrlColumnSortsByItself) {
  TestEnv env;
  const QString path = env.path("log.mdb");
  // Per column the three clients come in another order by count.
  MakeWww(path, {{"1.1.1.1", "2003-01-05 09:00:00", "/A.htm"},   {"1.1.1.1", "2003-01-05 09:00:01", "/A.htm"},
                 {"1.1.1.1", "2003-01-05 09:00:02", "/A.htm"},   {"3.3.3.3", "2003-01-05 09:00:03", "/A.htm"},
                 {"3.3.3.3", "2003-01-05 09:00:04", "/A.htm"},   {"2.2.2.2", "2003-01-05 09:00:05", "/A.htm"},
                 {"2.2.2.2", "2003-01-05 09:01:00", "/a.htm"},   {"2.2.2.2", "2003-01-05 09:01:01", "/a.htm"},
                 {"2.2.2.2", "2003-01-05 09:01:02", "/a.htm"},   {"3.3.3.3", "2003-01-05 09:01:03", "/a.htm"},
                 {"3.3.3.3", "2003-01-05 09:01:04", "/a.htm"},   {"1.1.1.1", "2003-01-05 09:01:05", "/a.htm"},
                 {"3.3.3.3", "2003-01-05 09:02:00", "/a]b.htm"}, {"3.3.3.3", "2003-01-05 09:02:01", "/a]b.htm"},
                 {"3.3.3.3", "2003-01-05 09:02:02", "/a]b.htm"}, {"2.2.2.2", "2003-01-05 09:02:03", "/a]b.htm"},
                 {"2.2.2.2", "2003-01-05 09:02:04", "/a]b.htm"}, {"1.1.1.1", "2003-01-05 09:02:05", "/a]b.htm"},
                 {"1.1.1.1", "2003-01-05 09:03:00", "/x\"[y]].htm"}, {"1.1.1.1", "2003-01-05 09:03:01", "/x\"[y]].htm"},
                 {"3.3.3.3", "2003-01-05 09:03:02", "/x\"[y]].htm"}, {"3.3.3.3", "2003-01-05 09:03:03", "/x\"[y]].htm"},
                 {"3.3.3.3", "2003-01-05 09:03:04", "/x\"[y]].htm"}, {"2.2.2.2", "2003-01-05 09:03:05", "/x\"[y]].htm"}});
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  TallySpec spec{TallyReport::ClientUrl, QString(), 0};
  auto rs = OpenTally(*database, spec);
  // Six fields: the address, the total and one column per distinct URL, so /A.htm and /a.htm must
  // stay separate columns.
  ASSERT_EQ(rs->fieldCount(), 6);

  const std::pair<const char*, QStringList> cases[] = {
      {"/A.htm", {"1.1.1.1", "3.3.3.3", "2.2.2.2"}},
      {"/a.htm", {"2.2.2.2", "3.3.3.3", "1.1.1.1"}},
      {"/a]b.htm", {"3.3.3.3", "2.2.2.2", "1.1.1.1"}},
      {"/x\"[y]].htm", {"3.3.3.3", "1.1.1.1", "2.2.2.2"}},
  };
  for (const auto& [url, clients] : cases) {
    SCOPED_TRACE(url);
    // The column is found by exact field name and must lie past the address and total columns.
    int column = -1;
    for (int i = 0; i < rs->fieldCount(); ++i)
      if (rs->fieldName(i) == QString::fromUtf8(url)) column = i;
    ASSERT_GE(column, 2);
    // directions starts empty for each URL, so every clause is built as for a first click on that
    // column.
    std::vector<int> directions;
    // As the tally window: the first click sorts most first.
    const QString clause = SortClause(directions, column, rs->fieldName(column), false);
    std::unique_ptr<db::RecordSet> sorted;
    // The clause is streamed out if resorting throws.
    ASSERT_NO_THROW(sorted = rs->resorted(clause)) << clause.toStdString();
    QStringList order;
    // Field 0 holds the client address, read here in sorted order.
    for (sorted->moveFirst(); !sorted->eof(); sorted->moveNext()) order << sorted->text(0);
    EXPECT_EQ(order, clients);
  }
}
