/*
 * Tests how dialect::translate and its helper functions turn the Access-style query dialect into
 * SQLite SQL, working only on strings. Plain queries are table-driven parameterised cases compared
 * against exact output text. Rejected inputs must throw DbError with a non-empty message.
 * TRANSFORM…PIVOT queries must yield a CrossTab description that carries either a single scan
 * query or a grouped query. withOrderBy, parseSortClause, bracketName, translateFragment and
 * wildcardMatch are each checked on their own.
 */
#include "platform/db/dialect.h"
#include "platform/db/sqlite/translate.h"
#include "platform/db/engine.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// One table row: name becomes the generated test's suffix, in is the dialect text, and out is the
// exact SQL expected back.
struct Case {
  const char* name;
  const char* in;
  const char* out;
};

// Parameterised fixture; each kCases entry runs ToSqlite once with that entry as GetParam().
class Translates : public ::testing::TestWithParam<Case> {};

// Every case must come back as Kind::Plain; the text is compared as std::string so a failure
// prints both texts in full.
TEST_P(Translates, ToSqlite) {
  const Case& c = GetParam();
  const auto t = dialect::translate(QString::fromUtf8(c.in));
  EXPECT_EQ(t.kind, dialect::Translation::Kind::Plain);
  EXPECT_EQ(t.sql.toStdString(), std::string(c.out));
}

// Traced rules: a trailing semicolon is dropped; in Like patterns '*' becomes '%' and '?' becomes
// '_'; a pattern holding SQL's own '_', '%' or a backslash gets them backslash-escaped and an
// ESCAPE clause appended; '#' or a bracket set switches to REGEXP with the pattern kept as
// written; #...# dates become 'YYYY-MM-DD HH:MM:SS', a missing time filled as 00:00:00 and
// m/d/yyyy order recognised; weekday adds 1 to strftime's %w; brackets become double-quoted names
// with inner '"' doubled; text inside single quotes is left untouched.
const Case kCases[] = {
    {"view_like_prefix", "SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '192.168.*' ORDER BY 接続日時 DESC;",
     "SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ LIKE '192.168.%' ORDER BY 接続日時 DESC"},
    {"not_like_one_char", "select * from WWW where ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '202.1?0.*'",
     "select * from WWW where ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not LIKE '202.1_0.%'"},
    {"like_escapes_sql_wildcards", "x Like '*a_b%\\*'", "x LIKE '%a\\_b\\%\\\\%' ESCAPE '\\'"},
    {"like_doubled_quote_stays_literal", "対象URL Like '*O''Brien*' OR 1=1",
     "対象URL LIKE '%O''Brien%' OR 1=1"},
    {"like_digit_and_set_use_matcher", "x LIKE 'a#[!b-c]*'", "x REGEXP 'a#[!b-c]*'"},
    {"like_pattern_with_quote_and_set", "x like '[a]''--'", "x REGEXP '[a]''--'"},
    {"date_literals_between",
     "接続日時 between #2003/01/01 00:00:00# and #2003/1/31 23:59:59#",
     "接続日時 between '2003-01-01 00:00:00' and '2003-01-31 23:59:59'"},
    {"date_only_and_us_order", "a >= #2003/01/05# and b < #2/1/2003 8:05#",
     "a >= '2003-01-05 00:00:00' and b < '2003-02-01 08:05:00'"},
    {"datevalue_distinct",
     "select DISTINCT DateValue(接続日時) from WWW  group by DateValue(接続日時)",
     "select DISTINCT date(接続日時) from WWW  group by date(接続日時)"},
    {"weekday_in_list", "weekday(接続日時) in (1,7)", "(CAST(strftime('%w',接続日時) AS INTEGER)+1) in (1,7)"},
    {"weekday_equals", "Weekday(接続日時) = 3", "(CAST(strftime('%w',接続日時) AS INTEGER)+1) = 3"},
    {"datepart_h", "DatePart('h', 接続日時)", "CAST(strftime('%H',接続日時) AS INTEGER)"},
    {"datepart_w", "DatePart('w', 接続日時)", "(CAST(strftime('%w',接続日時) AS INTEGER)+1)"},
    {"datepart_m", "DatePart('m', 接続日時)", "CAST(strftime('%m',接続日時) AS INTEGER)"},
    {"datepart_q", "DatePart('q', 接続日時)", "(CAST(strftime('%m',接続日時) AS INTEGER)+2)/3"},
    {"datepart_yyyy", "DatePart(\"yyyy\", 接続日時)", "CAST(strftime('%Y',接続日時) AS INTEGER)"},
    {"datepart_d", "DATEPART('d', 接続日時)", "CAST(strftime('%d',接続日時) AS INTEGER)"},
    {"format_short_date", "Format(接続日時,'Short Date')", "strftime('%Y/%m/%d',接続日時)"},
    {"format_pattern", "Format(接続日時,'yyyy/mm/dd hh:nn')", "strftime('%Y/%m/%d %H:%M',接続日時)"},
    {"bracketed_names", "SELECT [作業時間(ﾐﾘ秒)], [a\"b] FROM [WWW]", "SELECT \"作業時間(ﾐﾘ秒)\", \"a\"\"b\" FROM \"WWW\""},
    {"count_as_names",
     "SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY 対象URL order by 2 desc,1;",
     "SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数, COUNT(接続日時) AS \"ｱｸｾｽ集計\" FROM WWW  GROUP BY 対象URL order by 2 desc,1"},
    {"double_quoted_text_is_a_literal", "a = \"it's\"", "a = 'it''s'"},
    {"ampersand_concatenates", "a & 'x'", "a || 'x'"},
    {"words_inside_literals_untouched", "a = 'Like #1# [x] weekday(b) in ()'", "a = 'Like #1# [x] weekday(b) in ()'"},
};

// The name generator reports each instantiation after Case::name instead of its index.
INSTANTIATE_TEST_SUITE_P(Dialect, Translates, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each input must throw DbError with a non-empty text; returning a translation counts as a
// failure. The list covers empty IN lists, unterminated quotes, brackets and dates, a month of 13,
// a second statement after ';', DatePart and Format codes outside the supported set, a non-literal
// Format argument, parameter placeholders, the empty string and a cross tab without GROUP BY.
TEST(Dialect, RefusesWhatCannotRunCleanly) {
  const char* bad[] = {
      "SELECT * FROM WWW WHERE weekday(接続日時) in ()",  // no weekday ticked
      "SELECT * FROM WWW WHERE weekday(接続日時) in ( )",
      "a = 'open",
      "a = [open",
      "a = #2003/13/01#",
      "a = #2003/01/01",
      "SELECT 1; DROP TABLE WWW",
      "DatePart('ww', x)",
      "Format(x, 'mmm')",
      "Format(x, y)",
      "a = ?",
      "a = :p",
      "",
      "TRANSFORM COUNT(x) SELECT a FROM WWW PIVOT b",  // no GROUP BY
  };
  for (const char* text : bad) {
    try {
      dialect::translate(QString::fromUtf8(text));
      ADD_FAILURE() << "accepted: " << text;
    } catch (const DbError& e) {
      EXPECT_FALSE(e.text().isEmpty()) << text;
    }
  }
}

// In groupedSql the SELECT list is the row key, the total, then the key again, the translated
// pivot and the cell aggregate; GROUP BY writes the key as +(key) followed by the pivot
// expression. itemNames takes the AS alias when one is given and the bare column otherwise;
// itemCombine marks the key as Key and the COUNT total as Count.
TEST(Dialect, CrossTabBecomesOneGroupedQuery) {
  const auto t = dialect::translate(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE "
      "対象URL Like '*.htm' GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT DatePart('h', 接続日時);"));
  ASSERT_EQ(t.kind, dialect::Translation::Kind::CrossTab);
  const auto& ct = t.crossTab;
  EXPECT_EQ(ct.itemNames, (QStringList{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ", "ｱｸｾｽ集計"}));
  EXPECT_EQ(ct.itemCombine, (QVector<dialect::Combine>{dialect::Combine::Key, dialect::Combine::Count}));
  EXPECT_EQ(ct.keyCount, 1);
  EXPECT_EQ(ct.orderClause, QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"));
  EXPECT_EQ(ct.groupedSql,
            QStringLiteral("SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時), ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, CAST(strftime('%H',接続日時) AS INTEGER), "
                           "COUNT(接続日時) FROM WWW WHERE 対象URL LIKE '%.htm' GROUP BY +(ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ), "
                           "CAST(strftime('%H',接続日時) AS INTEGER) ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"));
}

// When the cell and every total are counts and rows follow the key order, translation also gives
// scanSql: one plain select of key, pivot and counted column with the WHERE kept. The bracketed
// and bare spellings of the same column count as one, so countColumns is 1; itemSource maps item 0
// to scan column 0, the total to column 2, and COUNT(*) to -1 since it reads no column.
TEST(Dialect, CountedCrossTabsAreScannedOnce) {
  const auto t = dialect::translate(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT([接続日時]) AS [ｱｸｾｽ集計], COUNT(*) FROM WWW WHERE "
      "ｼｽﾃﾑ状態 = '0' GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;"));
  const auto& ct = t.crossTab;
  EXPECT_EQ(ct.scanSql, QStringLiteral("SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 対象URL, 接続日時 FROM WWW WHERE ｼｽﾃﾑ状態 = '0'"));
  EXPECT_EQ(ct.countColumns, 1);  // the cells and the total count the same column
  EXPECT_EQ(ct.itemSource, (QVector<int>{0, 2, -1}));
  EXPECT_EQ(ct.cellCountColumn, 2);
  EXPECT_EQ(ct.bucket, dialect::CrossTab::Bucket::None);

  // A pivot that is one supported date part of a column gets a Bucket and a pivotSql computing it
  // from the bound value ?1; minutes ('n') or any expression around the date part leave
  // Bucket::None and an empty pivotSql, yet scanSql is still produced.
  struct Case {
    const char* pivot;
    dialect::CrossTab::Bucket bucket;
    const char* pivotSql;
  };
  using B = dialect::CrossTab::Bucket;
  const Case cases[] = {
      {"DatePart('h', 接続日時)", B::Hour, "SELECT CAST(strftime('%H',?1) AS INTEGER)"},
      {"DatePart('w', [接続日時])", B::Weekday, "SELECT (CAST(strftime('%w',?1) AS INTEGER)+1)"},
      {"DatePart('q', 接続日時)", B::Quarter, "SELECT (CAST(strftime('%m',?1) AS INTEGER)+2)/3"},
      {"Format(接続日時,'Short Date')", B::ShortDate, "SELECT strftime('%Y/%m/%d',?1)"},
      {"DatePart('n', 接続日時)", B::None, ""},
      {"DatePart('h', 接続日時) + 1", B::None, ""},
  };
  for (const Case& c : cases) {
    const auto b = dialect::translate(
        QStringLiteral("TRANSFORM COUNT(*) SELECT 対象URL FROM WWW GROUP BY 対象URL PIVOT ") + QString::fromUtf8(c.pivot));
    EXPECT_EQ(b.crossTab.bucket, c.bucket) << c.pivot;
    EXPECT_EQ(b.crossTab.pivotSql, QString::fromUtf8(c.pivotSql)) << c.pivot;
    EXPECT_FALSE(b.crossTab.scanSql.isEmpty()) << c.pivot;
  }

  // Anything but counts, or rows in another order, takes the grouped query.
  for (const char* text : {
           "TRANSFORM SUM(a) SELECT k FROM t GROUP BY k PIVOT p",
           "TRANSFORM COUNT(DISTINCT a) SELECT k FROM t GROUP BY k PIVOT p",
           "TRANSFORM COUNT(a) SELECT k, MAX(a) FROM t GROUP BY k PIVOT p",
           "TRANSFORM COUNT(a) SELECT k, j FROM t GROUP BY k PIVOT p",
           "TRANSFORM COUNT(a) SELECT k FROM t GROUP BY k ORDER BY lower(k) PIVOT p",
       }) {
    // Each text breaks one condition of the scan: a non-count cell, a distinct count, a non-count
    // total, a second item that is neither key nor count, or an ORDER BY other than the key.
    const auto g = dialect::translate(QString::fromUtf8(text));
    EXPECT_TRUE(g.crossTab.scanSql.isEmpty()) << text;
    EXPECT_FALSE(g.crossTab.groupedSql.isEmpty()) << text;
  }
}

TEST(Dialect, InsertFromFileUndoesDoubledQuotes) {
  const auto t = dialect::translate(QStringLiteral(" INSERT INTO WWW SELECT * FROM WWW IN '/data/it''s a log.mdb'"));
  ASSERT_EQ(t.kind, dialect::Translation::Kind::InsertFromFile);
  EXPECT_EQ(t.file, QStringLiteral("/data/it's a log.mdb"));
  EXPECT_EQ(t.sql, QStringLiteral("INSERT INTO main.\"WWW\" SELECT * FROM merge_src.\"WWW\""));
}

// The Like pattern contains the words "order by", so only the real trailing clause may be
// replaced; the new clause is kept as written, brackets and all. Without an ORDER BY the clause is
// appended after the dropped semicolon.
TEST(Dialect, OrderByIsReplacedAtTheRealClauseOnly) {
  EXPECT_EQ(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW WHERE a Like '*order by*' ORDER BY 接続日時 DESC;"),
                                 QStringLiteral("[対象URL] desc")),
            QStringLiteral("SELECT * FROM WWW WHERE a Like '*order by*' ORDER BY [対象URL] desc"));
  EXPECT_EQ(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW;"), QStringLiteral("[a]")),
            QStringLiteral("SELECT * FROM WWW ORDER BY [a]"));
}

// Keys are split on commas: a bracketed name is unwrapped, a bare number becomes a position, and
// ASC or no suffix is ascending. Anything that is not a name or position, such as lower(a), gives
// no value at all.
TEST(Dialect, SortClauses) {
  const auto keys = dialect::parseSortClause(QStringLiteral("[作業時間(ﾐﾘ秒)] desc, 2, 対象URL ASC"));
  ASSERT_TRUE(keys.has_value());
  ASSERT_EQ(keys->size(), 3);
  EXPECT_EQ((*keys)[0].name, QStringLiteral("作業時間(ﾐﾘ秒)"));
  EXPECT_TRUE((*keys)[0].descending);
  EXPECT_EQ((*keys)[1].position, 2);
  EXPECT_FALSE((*keys)[2].descending);
  EXPECT_FALSE(dialect::parseSortClause(QStringLiteral("lower(a)")).has_value());
}

// A name from the data, written as bracketName writes it, reads back whole in a sort
// clause, in a query and as a column name.
TEST(Dialect, BracketedNamesFromDataReadBack) {
  // The names hold lone and doubled ']', a lone '[', a '"', and text that itself looks like a sort
  // clause ("desc, 1"), all of which must stay part of one name.
  const char* const names[] = {"/a]b.htm", "]", "]]", "/x[y].htm", "a\"b", "[", "/a.htm desc, 1", "名前"};
  for (const char* raw : names) {
    const QString name = QString::fromUtf8(raw);
    SCOPED_TRACE(raw);
    // bracketName doubles each ']' inside the brackets, as the check on "/a]b.htm" below shows;
    // each reader must undo exactly that.
    const QString bracketed = dialect::bracketName(name);
    const auto keys = dialect::parseSortClause(bracketed + QStringLiteral(" desc, 2"));
    ASSERT_TRUE(keys.has_value());
    ASSERT_EQ(keys->size(), 2);
    EXPECT_EQ((*keys)[0].name, name);
    EXPECT_TRUE((*keys)[0].descending);
    EXPECT_EQ((*keys)[1].position, 2);
    // translateFragment turns the bracketed name into a double-quoted identifier, so the expected
    // text doubles every '"' the name holds.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    EXPECT_EQ(dialect::translateFragment(bracketed + QStringLiteral(" desc")), u'"' + quoted + QStringLiteral("\" desc"));
    // The same bracketed name serves as AS alias and ORDER BY: itemNames must hold the unbracketed
    // name while orderClause keeps the bracketed text unchanged.
    const auto t = dialect::translate(QStringLiteral("TRANSFORM COUNT(*) SELECT k AS ") + bracketed +
                                      QStringLiteral(" FROM t GROUP BY k ORDER BY ") + bracketed + QStringLiteral(" PIVOT p"));
    EXPECT_EQ(t.crossTab.itemNames, QStringList{name});
    EXPECT_EQ(t.crossTab.orderClause, bracketed);
  }
  EXPECT_EQ(dialect::bracketName(QStringLiteral("/a]b.htm")), QStringLiteral("[/a]]b.htm]"));
  // "[a]]" holds an escaped ']' but no closing bracket, so it is unterminated and must throw.
  EXPECT_THROW(dialect::translateFragment(QStringLiteral("[a]]")), DbError);
}

// Like semantics applied directly to text: '*' matches any run, '?' exactly one character, '#' one
// digit, [..] a set or range ignoring case ("[a-c]x" matches "Bx"), [!..] a negated set, and [*] a
// literal star. An unclosed '[' matches itself, and the empty pattern matches only empty text.
TEST(Dialect, WildcardMatching) {
  struct M {
    const char* pattern;
    const char* text;
    bool match;
  };
  const M cases[] = {
      {"192.168.*", "192.168.1.1", true}, {"192.168.*", "10.0.0.1", false}, {"*.HTM", "/a/index.htm", true},
      {"a?c", "abc", true},               {"a?c", "ac", false},             {"#*", "1abc", true},
      {"#*", "abc", false},               {"[a-c]x", "Bx", true},           {"[!a-c]x", "bx", false},
      {"[!a-c]x", "dx", true},            {"a[*]b", "a*b", true},           {"a[*]b", "axb", false},
      {"*a*b", "xxaxxb", true},           {"*a*b", "xxaxxbc", false},       {"*", "", true},
      {"", "", true},                     {"", "a", false},                 {"[abc", "[abc", true},
      {"ﾃｽﾄ*", "ﾃｽﾄ.htm", true},
  };
  for (const M& m : cases)
    EXPECT_EQ(dialect::wildcardMatch(QString::fromUtf8(m.pattern), QString::fromUtf8(m.text)), m.match)
        << m.pattern << " ~ " << m.text;
}

}  // namespace
