/*
 * Exercises the Database engine end to end on files inside a TestEnv: tables are created, rows
 * appended through an appender inside transactions, and read back through Table, Snapshot and
 * Dynaset record sets. Most tests use the Engine fixture, whose log.mdb holds the five kRows in a
 * five-column WWW table; others build their own files. Queries are written in the Access-style
 * dialect and checked by row counts, display texts, field names and types. Cross tabs, merges from
 * other files, settings, indexes, transactions, read-only opening and damaged files are covered,
 * and detail::setCrossTabSplitRows is changed by the cross-tab tests between queries.
 */
#include "platform/db/engine.h"
#include "platform/db/sqlite/sqlite_util.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace db;

namespace {

// Column names of the log table, shared by field checks, value lookups and query texts.
const QString kClient = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ");
const QString kTime = QStringLiteral("接続日時");
const QString kTaken = QStringLiteral("作業時間(ﾐﾘ秒)");
const QString kUrl = QStringLiteral("対象URL");
const QString kStatus = QStringLiteral("ｼｽﾃﾑ状態");

// Field order fixes the appender's bind indexes and the value(n) positions: 0 client, 1 time, 2
// taken, 3 URL, 4 status. Only the text fields give a size.
QVector<FieldDef> logFields() {
  return {{kClient, FieldType::Text, 255}, {kTime, FieldType::DateTime, 0}, {kTaken, FieldType::Long, 0},
          {kUrl, FieldType::Text, 255},    {kStatus, FieldType::Text, 50}};
}

// One input row; time is bound as text, so it may hold malformed date-times in later tests.
struct Row {
  const char* client;
  const char* time;
  qint64 taken;
  const char* url;
  const char* status;
};

// 2003-01-05 is a Sunday.
const Row kRows[] = {
    {"192.168.0.1", "2003-01-05 10:00:00", 15, "/index.htm", "0"},
    {"10.0.0.2", "2003-01-05 11:30:00", 20, "/a.asp", "0"},
    {"9.1.1.1", "2003-01-06 09:00:00", 5, "/index.htm", "0"},
    {"192.168.0.1", "2003-01-07 10:15:00", 7, "/img/x.gif", "64"},
    {"10.0.0.2", "2003-02-01 23:59:59", 9, "/INDEX.HTM", "0"},
};

// Appends count rows inside one transaction and commits at the end. The time is bound as raw bytes
// with an explicit length and the status with length -1; both are char* overloads.
void fill(Database& db, const Row* rows, int count) {
  auto app = db.appender(QStringLiteral("WWW"));
  db.beginTransaction();
  for (int i = 0; i < count; ++i) {
    const Row& r = rows[i];
    app->bindText(0, QString::fromUtf8(r.client));
    app->bindText(1, r.time, int(strlen(r.time)));
    app->bindInt64(2, r.taken);
    app->bindText(3, QString::fromUtf8(r.url));
    app->bindText(4, r.status, -1);
    app->append();
  }
  db.commit();
}

// Creates a new file, which throws if the file already exists, then adds WWW and fills it; by
// default all five kRows.
std::unique_ptr<Database> makeLog(const QString& path, const Row* rows = kRows, int count = 5) {
  auto db = Database::create(path);
  db->createTable(QStringLiteral("WWW"), logFields());
  fill(*db, rows, count);
  return db;
}

// Walks the whole set from the first row collecting one column's display text, leaving the set at
// eof.
QStringList column(RecordSet& rs, int col) {
  QStringList out;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << rs.text(col);
  return out;
}

// Each test gets a fresh TestEnv and log.mdb; env is declared before db, so it is constructed
// first and env.path is usable in db's initialiser.
class Engine : public ::testing::Test {
 protected:
  TestEnv env;
  std::unique_ptr<Database> db = makeLog(env.path(QStringLiteral("log.mdb")));
};

// Field metadata comes back as it was created. A second index on the same column throws, and so
// does asking for the field count of an unknown table.
TEST_F(Engine, TablesFieldsAndIndexes) {
  EXPECT_EQ(db->tableNames(), QStringList{"WWW"});
  EXPECT_EQ(db->fieldCount(QStringLiteral("WWW")), 5);
  const auto f = db->fields(QStringLiteral("WWW"));
  EXPECT_EQ(f[0].name, kClient);
  EXPECT_EQ(f[0].type, FieldType::Text);
  EXPECT_EQ(f[4].size, 50);
  EXPECT_EQ(f[1].type, FieldType::DateTime);
  EXPECT_EQ(f[2].type, FieldType::Long);
  EXPECT_EQ(f[2].name, kTaken);
  for (const QString& c : {kTime, kUrl, kClient}) db->createIndex(QStringLiteral("WWW"), c);
  EXPECT_THROW(db->createIndex(QStringLiteral("WWW"), kTime), DbError);
  EXPECT_THROW(db->fieldCount(QStringLiteral("nothing")), DbError);

  // Names keep the case they were written in.
  auto other = Database::create(env.path(QStringLiteral("lower.mdb")));
  // Tables are listed in creation order, not sorted, with the lowercase name kept as written.
  other->createTable(QStringLiteral("www"), logFields());
  other->createTable(QStringLiteral("Extra"), {{QStringLiteral("a"), FieldType::Double, 0}});
  EXPECT_EQ(other->tableNames(), (QStringList{"www", "Extra"}));
  EXPECT_THROW(Database::create(env.path(QStringLiteral("lower.mdb"))), DbError);
}

// A Table set is complete on open and has no source text. Positions are zero-based and become -1
// past the end, where value() throws; movePrevious from eof returns to row 4, and from row 0
// reaches bof. Date-times display as yyyy/MM/dd with an unpadded hour, e.g. 9:00:00, and Long
// values arrive as LongLong.
TEST_F(Engine, TableSetMovesAndValues) {
  auto rs = db->openRecordSet(QStringLiteral("WWW"), RecordSetKind::Table);
  EXPECT_EQ(rs->recordCount(), 5);
  EXPECT_TRUE(rs->isComplete());
  EXPECT_EQ(rs->source(), QString());
  EXPECT_FALSE(rs->bof());
  EXPECT_EQ(rs->value(kClient).toString(), QStringLiteral("192.168.0.1"));
  EXPECT_EQ(rs->value(1).toDateTime(), wallClock(QDate(2003, 1, 5), QTime(10, 0)));
  EXPECT_EQ(rs->value(2).typeId(), QMetaType::LongLong);
  rs->moveNext();
  rs->moveNext();
  EXPECT_EQ(rs->position(), 2);
  EXPECT_EQ(rs->text(1), QStringLiteral("2003/01/06 9:00:00"));
  rs->moveLast();
  EXPECT_EQ(rs->text(3), QStringLiteral("/INDEX.HTM"));
  rs->moveNext();
  EXPECT_TRUE(rs->eof());
  EXPECT_EQ(rs->position(), -1);
  EXPECT_THROW(rs->value(0), DbError);
  rs->movePrevious();
  EXPECT_EQ(rs->position(), 4);
  rs->moveFirst();
  rs->movePrevious();
  EXPECT_TRUE(rs->bof());
  EXPECT_THROW(rs->value(99), DbError);
}

// Counts traced on kRows: '*.htm' matches both /index.htm rows and /INDEX.HTM, 3; '/[!i]*'
// excludes /INDEX.HTM too because the set ignores case, leaving /a.asp, 1; '#.*' needs a single
// digit then a dot, only 9.1.1.1. The between/weekday case keeps Sunday 01-05 (two rows) and
// Tuesday 01-07, drops Monday 01-06, giving 3.
TEST_F(Engine, QueriesInTheDialect) {
  struct Q {
    const char* query;
    int rows;
  };
  const Q cases[] = {
      {"SELECT * FROM WWW WHERE 対象URL Like '*.htm'", 3},  // Like ignores case
      {"SELECT * FROM WWW WHERE 対象URL Not Like '/index*'", 2},
      {"SELECT * FROM WWW WHERE 対象URL Like '/[!i]*'", 1},
      {"SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '#.*'", 1},
      {"SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 <> '0'", 1},
      {"SELECT * FROM WWW WHERE 接続日時 between #2003/01/05 00:00:00# and #2003/01/07 23:59:59# and "
       "weekday(接続日時) in (1,3) ORDER BY 接続日時 DESC;", 3},
      {"select DateValue(接続日時) from WWW  where Weekday(接続日時) = 1 group by DateValue(接続日時)", 1},
      {"select DISTINCT DateValue(接続日時) from WWW  group by DateValue(接続日時)", 4},
  };
  // Each query runs as Snapshot and as Dynaset; moveLast comes first so a Dynaset has collected
  // all its keys before recordCount is read.
  for (const Q& q : cases) {
    for (RecordSetKind kind : {RecordSetKind::Snapshot, RecordSetKind::Dynaset}) {
      auto rs = db->openRecordSet(QString::fromUtf8(q.query), kind);
      rs->moveLast();
      EXPECT_EQ(rs->recordCount(), q.rows) << q.query;
    }
  }
  // DateValue results are typed DateTime and display without a time part.
  auto days = db->openRecordSet(QStringLiteral("select DISTINCT DateValue(接続日時) from WWW  group by DateValue(接続日時)"));
  EXPECT_EQ(days->fieldType(0), FieldType::DateTime);
  EXPECT_EQ(days->value(0).toDate(), QDate(2003, 1, 5));
  EXPECT_EQ(column(*days, 0), (QStringList{"2003/01/05", "2003/01/06", "2003/01/07", "2003/02/01"}));

  // Translation errors, unknown columns and statements that are not selects all throw from
  // openRecordSet; the last line shows the DELETE never ran.
  EXPECT_THROW(db->openRecordSet(QStringLiteral("SELECT * FROM WWW WHERE weekday(接続日時) in ()")), DbError);
  EXPECT_THROW(db->openRecordSet(QStringLiteral("SELECT nope FROM WWW")), DbError);
  EXPECT_THROW(db->openRecordSet(QStringLiteral("DELETE FROM WWW")), DbError);
  EXPECT_EQ(db->openRecordSet(QStringLiteral("WWW"))->recordCount(), 5);  // nothing was deleted
}

// The COUNT(*) field is named by its alias and typed Long. Rows follow "order by 2 desc,1", and
// /INDEX.HTM sorts before /a.asp. resorted takes a bracketed sort clause: ascending by count keeps
// the three single-count rows in their earlier order ahead of /index.htm. An unknown name throws.
TEST_F(Engine, TallyAndItsResort) {
  auto rs = db->openRecordSet(
      QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW  GROUP BY 対象URL order by 2 desc,1;"),
      RecordSetKind::Dynaset);
  EXPECT_EQ(rs->fieldName(1), QStringLiteral("ｱｸｾｽ数"));
  EXPECT_EQ(rs->fieldType(1), FieldType::Long);
  EXPECT_EQ(column(*rs, 0), (QStringList{"/index.htm", "/INDEX.HTM", "/a.asp", "/img/x.gif"}));
  EXPECT_EQ(column(*rs, 1), (QStringList{"2", "1", "1", "1"}));
  auto up = rs->resorted(QStringLiteral("[ｱｸｾｽ数]"));
  EXPECT_EQ(column(*up, 0), (QStringList{"/INDEX.HTM", "/a.asp", "/img/x.gif", "/index.htm"}));  // stable
  EXPECT_EQ(column(*rs->resorted(QStringLiteral("[対象URL] desc")), 0),
            (QStringList{"/index.htm", "/img/x.gif", "/a.asp", "/INDEX.HTM"}));
  EXPECT_THROW(rs->resorted(QStringLiteral("[nope]")), DbError);
}

// For a Dynaset, resorted puts the new clause in place of the query's ORDER BY, so source() shows
// the rewritten query without its semicolon, and the rows are read again in the new order.
TEST_F(Engine, DynasetResortRerunsTheQuery) {
  auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;"), RecordSetKind::Dynaset);
  EXPECT_EQ(rs->text(1), QStringLiteral("2003/02/01 23:59:59"));
  auto byTaken = rs->resorted(QStringLiteral("[作業時間(ﾐﾘ秒)]"));
  EXPECT_EQ(byTaken->source(), QStringLiteral("SELECT * FROM WWW ORDER BY [作業時間(ﾐﾘ秒)]"));
  EXPECT_EQ(column(*byTaken, 2), (QStringList{"5", "7", "9", "15", "20"}));
  EXPECT_EQ(column(*rs->resorted(QStringLiteral("[作業時間(ﾐﾘ秒)] desc")), 2), (QStringList{"20", "15", "9", "7", "5"}));
}

// With 5005 rows a Dynaset does not collect every key on open, so recordCount is only what is
// known so far. fetchMoreKeys(10) returns false while keys remain and true once the set is
// complete. moveTo beyond the collected keys still lands there, and moveLast completes the set.
TEST_F(Engine, DynasetCollectsKeysInChunks) {
  std::vector<Row> many(5000, kRows[0]);
  fill(*db, many.data(), int(many.size()));
  auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時"), RecordSetKind::Dynaset);
  EXPECT_FALSE(rs->isComplete());
  EXPECT_LT(rs->recordCount(), 5005);
  EXPECT_GT(rs->recordCount(), 0);
  EXPECT_FALSE(rs->fetchMoreKeys(10));
  rs->moveTo(4500);  // beyond what was collected
  EXPECT_EQ(rs->position(), 4500);
  rs->moveLast();
  EXPECT_TRUE(rs->isComplete());
  EXPECT_EQ(rs->recordCount(), 5005);
  EXPECT_EQ(rs->text(1), QStringLiteral("2003/02/01 23:59:59"));
  EXPECT_TRUE(rs->fetchMoreKeys(10));

  // A snapshot has all its keys from the start.
  auto snap = db->openRecordSet(QStringLiteral("select 接続日時 from WWW order by 接続日時"), RecordSetKind::Snapshot);
  EXPECT_TRUE(snap->isComplete());
  EXPECT_EQ(snap->recordCount(), 5005);
}

// Keys are kept 32 bits wide while they fit; a rowid that does not fit (above 2^32 or
// below zero) arriving after more than one block of keys must not disturb the others.
TEST_F(Engine, DynasetKeysBeyondThirtyTwoBits) {
  // K gets 70000 rows with rowids 1..70000 and n = 2*(rowid-1); the two extra rows with rowids
  // 5000000000 and -3 have odd n values 134001 and 139999, which place them at sorted positions
  // 67001 and 70001.
  db->createTable(QStringLiteral("K"), {{QStringLiteral("n"), FieldType::Long, 0}});
  constexpr int kRowCount = 70000;
  db->beginTransaction();
  {
    auto app = db->appender(QStringLiteral("K"));
    for (int i = 0; i < kRowCount; ++i) {
      app->bindInt64(0, 2 * i);
      app->append();
    }
  }
  db->commit();
  EXPECT_EQ(db->execute(QStringLiteral("INSERT INTO K (rowid, n) VALUES (5000000000, 134001)")), 1);
  EXPECT_EQ(db->execute(QStringLiteral("INSERT INTO K (rowid, n) VALUES (-3, 139999)")), 1);

  // Ordering by n makes the keys arrive in n order, so both wide rowids come after the first 65536
  // keys.
  auto rs = db->openRecordSet(QStringLiteral("SELECT rowid, n FROM K ORDER BY n"), RecordSetKind::Dynaset);
  ASSERT_FALSE(rs->isComplete());
  struct Expect {
    std::int64_t position, rowid, n;
  };
  // Moves to each position and compares both rowid and n.
  const auto check = [&](std::initializer_list<Expect> cases) {
    for (const Expect& e : cases) {
      rs->moveTo(e.position);
      EXPECT_EQ(rs->value(0).toLongLong(), e.rowid) << e.position;
      EXPECT_EQ(rs->value(1).toLongLong(), e.n) << e.position;
    }
  };
  // Across the first block boundary, before any wide key is read.
  check({{0, 1, 0}, {65535, 65536, 131070}, {65536, 65537, 131072}});
  // Position 67001 reads the rowid above 32 bits and 70001 the negative one; after that the set is
  // complete with 70002 rows.
  check({{67001, 5000000000LL, 134001}, {67002, 67002, 134002}, {70001, -3, 139999}});
  EXPECT_TRUE(rs->isComplete());
  EXPECT_EQ(rs->recordCount(), kRowCount + 2);
  // The keys read before the widening still lead to their rows.
  check({{0, 1, 0}, {65535, 65536, 131070}, {65536, 65537, 131072}, {67000, 67001, 134000}});
}

// Destroying the Database does not end the Dynaset: moveLast still collects keys and rows still
// read.
TEST_F(Engine, SetsOutliveTheirDatabase) {
  auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM WWW"), RecordSetKind::Dynaset);
  db.reset();
  rs->moveLast();
  EXPECT_EQ(rs->recordCount(), 5);
  EXPECT_EQ(rs->text(0), QStringLiteral("10.0.0.2"));
}

TEST_F(Engine, CrossTabShape) {
  auto rs = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY "
      "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;"),
      RecordSetKind::Dynaset);
  ASSERT_EQ(rs->fieldCount(), 6);
  QStringList names;
  for (int i = 0; i < rs->fieldCount(); ++i) names << rs->fieldName(i);
  EXPECT_EQ(names, (QStringList{kClient, "ｱｸｾｽ集計", "/INDEX.HTM", "/a.asp", "/img/x.gif", "/index.htm"}));
  EXPECT_EQ(column(*rs, 0), (QStringList{"10.0.0.2", "192.168.0.1", "9.1.1.1"}));  // addresses sort as text
  EXPECT_EQ(column(*rs, 1), (QStringList{"2", "2", "1"}));
  EXPECT_EQ(column(*rs, 3), (QStringList{"1", "", ""}));
  EXPECT_EQ(column(*rs, 5), (QStringList{"", "1", "1"}));
  EXPECT_EQ(rs->fieldType(5), FieldType::Long);

  auto sorted = rs->resorted(QStringLiteral("[/img/x.gif] desc"));
  EXPECT_EQ(column(*sorted, 0), (QStringList{"192.168.0.1", "10.0.0.2", "9.1.1.1"}));

  // Buckets come in the order of their values, not of their texts.
  auto hours = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE ｼｽﾃﾑ状態 = '0' "
      "GROUP BY 対象URL ORDER BY 対象URL PIVOT DatePart('h', 接続日時)"));
  // Status '0' leaves out the 10:15 row, so the hour buckets are 9, 10, 11 and 23, with 9 before
  // 10 as numbers.
  names.clear();
  for (int i = 0; i < hours->fieldCount(); ++i) names << hours->fieldName(i);
  EXPECT_EQ(names, (QStringList{kUrl, "ｱｸｾｽ集計", "9", "10", "11", "23"}));

  auto days = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY 対象URL "
      "ORDER BY 対象URL PIVOT Format(接続日時,'Short Date')"));
  // Short Date buckets are named yyyy/MM/dd; the four distinct days fill columns 2 to 5.
  EXPECT_EQ(days->fieldName(2), QStringLiteral("2003/01/05"));
  EXPECT_EQ(days->fieldName(5), QStringLiteral("2003/02/01"));

  // No rows match, so there are no pivot values: only key and total remain, and the set is empty.
  auto empty = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE 対象URL = 'x' "
      "GROUP BY 対象URL PIVOT DatePart('w', 接続日時)"));
  EXPECT_EQ(empty->fieldCount(), 2);
  EXPECT_TRUE(empty->eof());
  EXPECT_EQ(empty->recordCount(), 0);
}

QStringList fieldNames(RecordSet& rs) {
  QStringList names;
  for (int i = 0; i < rs.fieldCount(); ++i) names << rs.fieldName(i);
  return names;
}

// Every text of a result, heading line first.
QStringList allTexts(RecordSet& rs) {
  QStringList out = fieldNames(rs);
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    for (int c = 0; c < rs.fieldCount(); ++c) out << rs.text(c);
  return out;
}

TEST_F(Engine, CrossTabCellsAndTotals) {
  // A NULL date-time is a row of its address but is not counted.
  auto app = db->appender(QStringLiteral("WWW"));
  app->bindText(0, QStringLiteral("10.0.0.2"));
  app->bindNull(1);
  app->bindInt64(2, 1);
  app->bindText(3, QStringLiteral("/a.asp"));
  app->bindText(4, QStringLiteral("0"));
  app->append();
  auto rs = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計], COUNT(*) AS n FROM WWW "
      "GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;"));
  // After the heading line each row reads key, total, n, then the four URL cells in text order.
  EXPECT_EQ(allTexts(*rs), (QStringList{kClient, "ｱｸｾｽ集計", "n", "/INDEX.HTM", "/a.asp", "/img/x.gif", "/index.htm",
                                        "10.0.0.2", "2", "3", "1", "1", "", "",
                                        "192.168.0.1", "2", "2", "", "", "1", "1",
                                        "9.1.1.1", "1", "1", "", "", "", "1"}));
  rs->moveTo(1);
  EXPECT_TRUE(rs->value(3).isNull());
  EXPECT_EQ(rs->value(5), QVariant(qint64(1)));
  EXPECT_EQ(rs->fieldType(1), FieldType::Long);
  EXPECT_EQ(rs->fieldType(0), FieldType::Text);
  // A header sort of a count column, most first, then back by address.
  auto sorted = rs->resorted(QStringLiteral("[n] desc, 1"));
  EXPECT_EQ(column(*sorted, 0), (QStringList{"10.0.0.2", "192.168.0.1", "9.1.1.1"}));
  EXPECT_EQ(sorted->recordCount(), 3);
}

// The engine counts the common cross tabs itself and buckets date-times without SQLite;
// the same query with a cell SQLite must compute ("+ 0") is the reference.
TEST_F(Engine, CrossTabBucketsMatchTheGroupedQuery) {
  // Stored date-times of another year, a bare date, an ISO form with 'T', a day that does not
  // exist and plain text; bucketing must agree with SQLite's grouping for each of them.
  const Row odd[] = {
      {"1.1.1.1", "2004-01-31 00:00:00", 1, "/a.asp", "0"},   // January of another year, a Saturday
      {"1.1.1.1", "2003-12-31", 1, "/a.asp", "0"},            // a bare date
      {"1.1.1.1", "2003-01-05T08:00:00", 1, "/b.asp", "0"},   // not our stored form
      {"1.1.1.1", "2003-02-30 10:00:00", 1, "/b.asp", "0"},   // no such day
      {"1.1.1.1", "later", 1, "/b.asp", "0"},
  };
  fill(*db, odd, 5);
  // The last two pivots are a plain column and an expression around a date part, so they get no
  // bucket.
  const char* pivots[] = {"DatePart('h', 接続日時)", "DatePart('w', 接続日時)", "DatePart('m', 接続日時)",
                          "DatePart('q', 接続日時)", "DatePart('yyyy', 接続日時)", "DatePart('d', 接続日時)",
                          "Format(接続日時,'Short Date')", "ｼｽﾃﾑ状態", "DatePart('h', 接続日時) + 1"};
  // Large tables are counted in two halves at once; here a small one is.
  for (const std::int64_t split : {std::int64_t(1) << 40, std::int64_t(2)})
  for (const char* pivot : pivots) {
    // Each pivot runs once with a split far above the table size and once with a split of 2 rows,
    // so the small table is counted both whole and in two halves.
    detail::setCrossTabSplitRows(split);
    const QString tail = QStringLiteral(" AS [ｱｸｾｽ集計] FROM WWW WHERE [作業時間(ﾐﾘ秒)] > 0 GROUP BY 対象URL ORDER BY 対象URL PIVOT ") +
                         QString::fromUtf8(pivot);
    auto counted = db->openRecordSet(QStringLiteral("TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時)") + tail);
    auto grouped = db->openRecordSet(QStringLiteral("TRANSFORM COUNT(接続日時) + 0 AS 値 SELECT 対象URL, COUNT(接続日時)") + tail);
    EXPECT_EQ(allTexts(*counted), allTexts(*grouped)) << pivot << " split " << split;
  }
  // Set to 200000 before the months check. /a.asp has dates in January 2003, January 2004 and
  // December 2003, so month 1 counts 2 and month 12 counts 1, total 3.
  detail::setCrossTabSplitRows(200000);
  auto months = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE 対象URL = '/a.asp' "
      "GROUP BY 対象URL ORDER BY 対象URL PIVOT DatePart('m', 接続日時)"));
  EXPECT_EQ(allTexts(*months), (QStringList{kUrl, "ｱｸｾｽ集計", "1", "12", "/a.asp", "3", "2", "1"}));  // 2003 and 2004
}

// kMaxCrossTabColumns rows, each with its own page /pNNNNN.htm and alternating between two
// clients, all with taken = 1 so the WHERE below selects exactly them.
TEST_F(Engine, CrossTabColumnLimit) {
  // Wide results are fine up to the limit; one value more is refused with a clear text.
  auto app = db->appender(QStringLiteral("WWW"));
  db->beginTransaction();
  for (int i = 0; i < kMaxCrossTabColumns; ++i) {
    app->bindText(0, i % 2 ? QStringLiteral("10.0.0.1") : QStringLiteral("10.0.0.2"));
    app->bindText(1, QStringLiteral("2003-03-01 00:00:00"));
    app->bindInt64(2, 1);
    app->bindText(3, QStringLiteral("/p%1.htm").arg(i, 5, 10, QLatin1Char('0')));
    app->bindText(4, QStringLiteral("0"));
    app->append();
  }
  db->commit();
  const QString wide = QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE [作業時間(ﾐﾘ秒)] = 1 "
      "GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL");
  auto rs = db->openRecordSet(wide);
  // Exactly the limit is accepted: 2 + limit columns. Pages are zero-padded to five digits, so
  // column 2 + 9999 is /p09999.htm; each client holds half the pages.
  ASSERT_EQ(rs->fieldCount(), 2 + kMaxCrossTabColumns);
  EXPECT_EQ(rs->fieldName(2 + 9999), QStringLiteral("/p09999.htm"));
  EXPECT_EQ(column(*rs, 1), (QStringList{"5000", "5000"}));
  rs->moveFirst();  // 10.0.0.1 has the odd pages
  EXPECT_EQ(rs->text(2), QString());
  EXPECT_EQ(rs->text(3), QStringLiteral("1"));
  EXPECT_EQ(rs->text(2 + 9999), QStringLiteral("1"));

  // In two halves neither half passes the limit, together they do.
  detail::setCrossTabSplitRows(2);
  // With a split of 2 the halves are counted apart and combined; the result still sits exactly at
  // the limit.
  EXPECT_EQ(db->openRecordSet(wide)->fieldCount(), 2 + kMaxCrossTabColumns);
  // Without the WHERE the four kRows URLs join the pivot values, four more than the limit, so
  // every cell kind must fail. The error must contain the expected message and the limit. COUNT(*)
  // runs with the split back at 200000, the other two with a split of 2.
  for (const char* cell : {"COUNT(接続日時)", "SUM([作業時間(ﾐﾘ秒)])", "COUNT(*)"}) {
    if (std::string_view(cell) == "COUNT(*)") detail::setCrossTabSplitRows(200000);
    QString query = QStringLiteral("TRANSFORM ") + QString::fromUtf8(cell) +
                    QStringLiteral(" SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ FROM WWW GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL");
    try {
      db->openRecordSet(query);
      ADD_FAILURE() << cell;
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains(QStringLiteral("クロス集計の列が多すぎます"))) << qPrintable(e.text());
      EXPECT_TRUE(e.text().contains(QString::number(kMaxCrossTabColumns))) << qPrintable(e.text());
    }
  }
}

// The other file's name contains a quote, so the path is doubled before going into the dialect
// text. Each merge adds that file's 2 rows: 5 + 2 + 2 = 9.
TEST_F(Engine, MergeFromAnotherFile) {
  const QString other = env.path(QStringLiteral("it's a log.mdb"));
  makeLog(other, kRows, 2).reset();
  QString quoted = other;
  quoted.replace(u'\'', QStringLiteral("''"));
  const QString merge = QStringLiteral(" INSERT INTO WWW SELECT * FROM WWW IN '") + quoted + u'\'';
  EXPECT_EQ(db->execute(merge), 2);
  EXPECT_EQ(db->execute(merge), 2);  // the file was let go after the first merge
  EXPECT_EQ(db->openRecordSet(QStringLiteral("WWW"))->recordCount(), 9);

  // Files that cannot be merged fail cleanly and leave nothing attached or created.
  const QString text = env.writeFile(QStringLiteral("notes.mdb"), QByteArray(4096, 'x'));
  // A text file, a missing path and a file without WWW each throw, the missing file is not
  // created, and the last error names the file. A final merge still works, reaching 11 rows.
  EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO WWW SELECT * FROM WWW IN '") + text + u'\''), DbError);
  const QString missing = env.path(QStringLiteral("missing.mdb"));
  EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO WWW SELECT * FROM WWW IN '") + missing + u'\''), DbError);
  EXPECT_FALSE(QFile::exists(missing));
  auto noTable = Database::create(env.path(QStringLiteral("empty.mdb")));
  noTable.reset();
  try {
    db->execute(QStringLiteral("INSERT INTO WWW SELECT * FROM WWW IN '") + env.path(QStringLiteral("empty.mdb")) + u'\'');
    ADD_FAILURE() << "merged a file without WWW";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("empty.mdb"))) << e.text().toStdString();
  }
  EXPECT_EQ(db->execute(merge), 2);
  EXPECT_EQ(db->openRecordSet(QStringLiteral("WWW"))->recordCount(), 11);
}

// setPragma must apply a single name=value assignment, read back here through singleValue; the
// three bad inputs all throw, and WWW is still listed afterwards.
TEST_F(Engine, SettingsValuesIndexesAndTransactionsReportFailures) {
  // Settings: applied, and refused when they are not a plain assignment or fail.
  db->setPragma(QStringLiteral("cache_size=-4096"));
  EXPECT_EQ(db->singleValue(QStringLiteral("PRAGMA cache_size")).toInt(), -4096);
  for (const char* bad : {"cache_size=1; DROP TABLE WWW", "page_size", "x='1'"})
    EXPECT_THROW(db->setPragma(QString::fromUtf8(bad)), DbError) << bad;
  EXPECT_EQ(db->tableNames(), QStringList{"WWW"});

  // A single value: the value, null without rows, and an error that shows only while
  // stepping is an error, not "no rows".
  EXPECT_EQ(db->singleValue(QStringLiteral("SELECT count(*) FROM WWW")).toLongLong(), 5);
  EXPECT_TRUE(db->singleValue(QStringLiteral("SELECT [対象URL] FROM WWW WHERE 1 = 0")).isNull());
  // -9223372036854775807 - 1 is the smallest 64-bit integer, whose absolute value SQLite cannot
  // represent as an integer.
  EXPECT_THROW(db->singleValue(QStringLiteral("SELECT abs(-9223372036854775807 - 1)")), DbError);

  // Index names, and dropping them.
  db->createIndex(QStringLiteral("WWW"), kTime);
  db->createIndex(QStringLiteral("WWW"), kUrl);
  QStringList names = db->indexNames(QStringLiteral("WWW"));
  names.sort();
  EXPECT_EQ(names, (QStringList{kUrl, kTime}));
  db->dropIndex(kTime);
  EXPECT_EQ(db->indexNames(QStringLiteral("WWW")), QStringList{kUrl});
  EXPECT_THROW(db->dropIndex(kTime), DbError);

  EXPECT_FALSE(db->inTransaction());
  db->beginTransaction();
  EXPECT_TRUE(db->inTransaction());
  db->commit();
  EXPECT_FALSE(db->inTransaction());
  // After close even inTransaction throws.
  db->close();
  EXPECT_THROW(db->inTransaction(), DbError);
}

// 20000 appends of 300-character URLs in one transaction, binding only columns 0 and 3. After
// rollback both the open database and a fresh open of the file still show the 5 original rows.
TEST_F(Engine, RollbackUndoesAppendsOnANewFile) {
  std::vector<Row> many(20000, kRows[0]);  // more than the page cache holds
  auto app = db->appender(QStringLiteral("WWW"));
  db->beginTransaction();
  for (const Row& r : many) {
    app->bindText(0, r.client, -1);
    app->bindText(3, QString(300, u'x'));
    app->append();
  }
  db->rollback();
  EXPECT_EQ(db->openRecordSet(QStringLiteral("WWW"))->recordCount(), 5);
  db.reset();
  EXPECT_EQ(Database::open(env.path(QStringLiteral("log.mdb")))->openRecordSet(QStringLiteral("WWW"))->recordCount(), 5);
}

// A read-only shared open can read but not write. A read-write open of the same file alongside it
// can delete the one row whose status is '64'.
TEST_F(Engine, ReadOnlyOpenRefusesWrites) {
  db.reset();
  auto ro = Database::open(env.path(QStringLiteral("log.mdb")), OpenMode::ReadOnlyShared);
  EXPECT_EQ(ro->openRecordSet(QStringLiteral("WWW"))->recordCount(), 5);
  EXPECT_THROW(ro->execute(QStringLiteral("DELETE FROM WWW")), DbError);
  auto rw = Database::open(env.path(QStringLiteral("log.mdb")));
  EXPECT_EQ(rw->execute(QStringLiteral("DELETE FROM WWW WHERE ｼｽﾃﾑ状態 <> '0'")), 1);
}

TEST(EngineFiles, BadFilesGiveAClearError) {
  TestEnv env;
  // A real database, to cut short.
  {
    auto db = makeLog(env.path(QStringLiteral("big.mdb")));
    std::vector<Row> many(3000, kRows[0]);
    fill(*db, many.data(), int(many.size()));
  }
  QFile big(env.path(QStringLiteral("big.mdb")));
  ASSERT_TRUE(big.open(QIODevice::ReadOnly));
  const QByteArray whole = big.readAll();
  ASSERT_GT(whole.size(), 8192);
  const QString dirPath = env.path(QStringLiteral("folder.mdb"));
  QDir().mkpath(dirPath);

  const QString files[] = {
      env.writeFile(QStringLiteral("text.mdb"), "this is a log line, not a database\r\n"),
      env.writeFile(QStringLiteral("empty.mdb"), QByteArray()),
      env.writeFile(QStringLiteral("cut.mdb"), whole.left(whole.size() / 2)),
      env.writeFile(QStringLiteral("header.mdb"), whole.left(60)),
      env.path(QStringLiteral("missing.mdb")),
      dirPath,
  };
  for (const QString& f : files) {
    for (OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnlyShared}) {
      try {
        auto db = Database::open(f, mode);
        db->openRecordSet(QStringLiteral("WWW"));
        ADD_FAILURE() << "opened " << f.toStdString();
      } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QFileInfo(f).fileName())) << e.text().toStdString();
      }
    }
  }
  EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("missing.mdb"))));
  EXPECT_THROW(Database::create(env.path(QStringLiteral("no/such/folder/x.mdb"))), DbError);
}

// A null shows empty. Date-times use an unpadded hour, and a date alone drops the time. A stored
// text date-time is reformatted. A Long keeps 64 bits, and a double prints without a trailing .0.
TEST(EngineValues, DisplayText) {
  struct D {
    QVariant value;
    FieldType type;
    const char* text;
  };
  const D cases[] = {
      {QVariant(), FieldType::Text, ""},
      {QDateTime(QDate(2003, 1, 5), QTime(9, 5, 3)), FieldType::DateTime, "2003/01/05 9:05:03"},
      {QDate(2003, 1, 5), FieldType::DateTime, "2003/01/05"},
      {QStringLiteral("2003-01-05 23:00:00"), FieldType::DateTime, "2003/01/05 23:00:00"},
      {QVariant(qint64(5000000000LL)), FieldType::Long, "5000000000"},
      {QVariant(2.5), FieldType::Double, "2.5"},
      {QVariant(3.0), FieldType::Double, "3"},
      {QStringLiteral("ﾃｷｽﾄ"), FieldType::Text, "ﾃｷｽﾄ"},
  };
  for (const D& d : cases) EXPECT_EQ(displayText(d.value, d.type).toStdString(), std::string(d.text));
}

// The appender keeps an integer beyond 32 bits, a date-time to the second, and text outside the
// basic multilingual plane. Binding past the last column throws.
TEST(EngineValues, AppenderKeepsSixtyFourBitsAndDates) {
  TestEnv env;
  auto db = Database::create(env.path(QStringLiteral("v.mdb")));
  db->createTable(QStringLiteral("T"), {{QStringLiteral("n"), FieldType::Long, 0},
                                        {QStringLiteral("d"), FieldType::DateTime, 0},
                                        {QStringLiteral("s"), FieldType::Text, 10}});
  auto app = db->appender(QStringLiteral("T"));
  app->bindInt64(0, 5000000000LL);
  app->bindDateTime(1, QDateTime(QDate(2003, 12, 31), QTime(23, 59, 58)));
  app->bindText(2, QStringLiteral("日本語😀"));
  app->append();
  app->bindText(0, "42", 2);  // text given to a number column becomes a number
  app->append();               // bindings were cleared: d and s are null
  EXPECT_THROW(app->bindInt64(3, 1), DbError);
  auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM T"));
  EXPECT_EQ(rs->value(0).toLongLong(), 5000000000LL);
  EXPECT_EQ(rs->text(1), QStringLiteral("2003/12/31 23:59:58"));
  EXPECT_EQ(rs->value(2).toString(), QStringLiteral("日本語😀"));
  rs->moveNext();
  EXPECT_EQ(rs->value(0).typeId(), QMetaType::LongLong);
  EXPECT_EQ(rs->value(0).toLongLong(), 42);
  EXPECT_TRUE(rs->value(1).isNull());
}

}  // namespace

// Rows read as texts straight from the statement show exactly what the cursor shows, for
// every stored form a date-time column may hold, for numbers, nulls and multi-byte text,
// past the first chunk of a dynaset's keys, and for a row deleted after its key was read.
TEST_F(Engine, TextRowsShowWhatTheCursorShows) {
  // Stored forms include a bare date, an impossible day, an impossible hour, a 'T' with a
  // one-digit seconds field and plain text. Numbers include a negative one and one beyond 32 bits,
  // and one URL holds multi-byte text and a comma.
  const Row odd[] = {
      {"10.0.0.9", "2003-02-01 00:00:00", 0, "/ﾃｽﾄ,a.htm", "0"},
      {"10.0.0.9", "2003-02-01 09:05:03", -7, "/b", "0"},
      {"10.0.0.9", "2003-02-01", 5000000000LL, "/c", "0"},
      {"10.0.0.9", "2003-02-30 10:00:00", 1, "/d", "0"},  // no such day
      {"10.0.0.9", "2003-02-01 24:00:00", 1, "/e", "0"},  // no such hour
      {"10.0.0.9", "not a date", 1, "/f", "0"},
      {"10.0.0.9", "2003-02-01T10:00:0", 1, "/g", "0"},
  };
  fill(*db, odd, int(std::size(odd)));
  // One URL becomes NULL, so both the row query and the grouped query show a null.
  db->execute(QStringLiteral("UPDATE WWW SET 対象URL = NULL WHERE 対象URL = '/b'"));
  // 3000 more rows push a Dynaset past its first chunk of keys.
  std::vector<Row> many(3000, kRows[1]);
  fill(*db, many.data(), int(many.size()));

  for (auto kind : {RecordSetKind::Dynaset, RecordSetKind::Snapshot}) {
    for (const char* query : {"SELECT * FROM WWW ORDER BY 接続日時 DESC, 対象URL",
                              "SELECT 対象URL, COUNT(*) AS n FROM WWW GROUP BY 対象URL"}) {
      auto rs = db->openRecordSet(QString::fromUtf8(query), kind);
      // The stream is taken from one set and compared against a second set on the same query, cell
      // by cell; text(c) is a UTF-8 view.
      auto rows = rs->textRows({});
      auto cursor = db->openRecordSet(QString::fromUtf8(query), kind);
      ASSERT_EQ(rows->fieldCount(), cursor->fieldCount());
      std::int64_t n = 0;
      for (cursor->moveFirst(); !cursor->eof(); cursor->moveNext(), ++n) {
        ASSERT_TRUE(rows->next()) << query << " row " << n;
        for (int c = 0; c < cursor->fieldCount(); ++c) {
          const std::string_view t = rows->text(c);
          EXPECT_EQ(QString::fromUtf8(t.data(), qsizetype(t.size())), cursor->text(c)) << query << " row " << n;
        }
      }
      EXPECT_FALSE(rows->next());
      // 5 + 7 + 3000 = 3012 rows. Grouping by URL gives the 4 kRows URLs plus 7 from the odd rows,
      // counting the NULL group, 11 in all.
      EXPECT_EQ(n, QByteArray(query).contains("GROUP") ? 11 : 3012);
      // After a full pass, known() equals the cursor's recordCount.
      EXPECT_EQ(rows->known(), cursor->recordCount());
    }
  }

  // A row that went away after its key was read reads empty, as the grid shows it.
  auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM WWW WHERE 対象URL = '/c'"), RecordSetKind::Dynaset);
  db->execute(QStringLiteral("DELETE FROM WWW WHERE 対象URL = '/c'"));
  auto rows = rs->textRows({});
  ASSERT_TRUE(rows->next());
  EXPECT_TRUE(rows->text(0).empty());
  EXPECT_FALSE(rows->next());
}

// For plain, filtered, distinct, grouped and empty queries, rowCount must equal a Snapshot's
// recordCount; an unknown table throws.
TEST_F(Engine, RowCountCountsWhatTheQueryGives) {
  for (const char* query : {"SELECT * FROM WWW ORDER BY 接続日時 DESC;", "SELECT * FROM WWW WHERE 対象URL Like '*.htm'",
                            "SELECT DISTINCT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ FROM WWW ORDER BY 1",
                            "SELECT 対象URL, COUNT(*) FROM WWW GROUP BY 対象URL", "SELECT * FROM WWW WHERE 1 = 0"}) {
    auto rs = db->openRecordSet(QString::fromUtf8(query), RecordSetKind::Snapshot);
    EXPECT_EQ(db->rowCount(QString::fromUtf8(query)), rs->recordCount()) << query;
  }
  EXPECT_THROW(db->rowCount(QStringLiteral("SELECT * FROM nothing")), DbError);
}
