#include "platform/db/clickhouse/translate.h"
#include "platform/db/dialect_syntax.h"
#include "platform/db/engine.h"
#include "fuzz/server_sql_scan.h"

#include <gtest/gtest.h>

#include <optional>

using namespace db;
namespace ch = db::dialect::to_clickhouse;

namespace {

// The condition every read of WWW must carry: a row counts only when its import_id appears in
// logs.tavrin_files.
const QString kVisible = QStringLiteral("`import_id` GLOBAL IN (SELECT `import_id` FROM `logs`.`tavrin_files`)");
// The table's columns in stored order; {*} and the wrapped subqueries in the expectations list
// them in this order.
const QStringList kColumns{"ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ", "ﾕｰｻﾞ名", "接続日時", "送信ﾊﾞｲﾄ", "ｼｽﾃﾑ状態", "対象URL"};

// The log table as the server database describes it: WWW in any letter case, its rows
// shown once their import is recorded, in (import, line) order.
ch::Schema logSchema() {
  ch::Schema s;
  // Table lookup ignores letter case and answers the stored spelling "WWW"; any other name gets an
  // empty string.
  s.table = [](const QString& n) {
    return n.compare(QStringLiteral("WWW"), Qt::CaseInsensitive) == 0 ? QStringLiteral("WWW") : QString();
  };
  s.columns = [](const QString&) { return kColumns; };
  s.visible = [](const QString&) { return kVisible; };
  // The place columns order plain selects after any sort key the query gives.
  s.place = [](const QString&) { return QStringList{"import_id", "line_no"}; };
  return s;
}

// Throws DbError for text the translator refuses, which the refusal tests catch.
ch::Translation translate(const char* text) { return ch::translate(QString::fromUtf8(text), logSchema()); }

// Typed text reaches the server only as literals and the names it gave, and no table is
// read but the log and the record of its imports.
QString strayIn(const char* text, const QString& sql) {
  // Returns an empty string when the server text passes, otherwise a description of what was
  // found: text the scanner cannot read, a read of `WWW` outside kVisible, or a piece that
  // strayPiece finds beyond the two allowed tables and the names from the typed text's tokens and
  // the schema.
  const auto s = fuzz::scanServerSql(sql);
  if (!s) return QStringLiteral("(unreadable)");
  if (!fuzz::filterHolds(s->skeleton, QStringLiteral("`WWW`"), kVisible)) return QStringLiteral("(rows of unfinished imports)");
  // Names the server text may hold besides the typed ones: the columns, the place columns, the
  // table, and the database and table of the import record.
  const QStringList schemaNames = kColumns + QStringList{"import_id", "line_no", "WWW", "logs", "tavrin_files"};
  return fuzz::strayPiece(s->skeleton, {"`WWW`", "`logs`.`tavrin_files`"},
                          fuzz::dialectNames(db::dialect::syntax::tokenize(QString::fromUtf8(text)), schemaNames));
}

// {V} stands for the visible condition, {*} for the table's columns as SELECT * gives them.
QString expand(const char* text) {
  // Only {*} puts ", " between names; the wrapped subqueries in the cases join the columns with a
  // bare comma, so they are written out in full.
  QStringList all;
  for (const QString& c : kColumns) all << u'`' + c + u'`';
  return QString::fromUtf8(text).replace(QStringLiteral("{V}"), kVisible).replace(QStringLiteral("{*}"), all.join(QStringLiteral(", ")));
}


// sqlString escapes with backslashes: a backslash becomes \\, a quote \', NUL \0, newline, CR and
// tab their letters, other control characters \x and hex, and non-ASCII stays as it is. Each
// literal must scan back to exactly its value, with the skeleton "SELECT '?', 1".
TEST(ClickHouseQuoting, LiteralsAndNamesReadBackWhole) {
  struct Case {
    QString value, literal;
  };
  const Case strings[] = {
      {"a\\b", "'a\\\\b'"},
      {"it's", "'it\\'s'"},
      {"\\'", "'\\\\\\''"},
      {QString("a") + QChar(0) + "b", "'a\\0b'"},
      {"1\n2\r3\t4", "'1\\n2\\r3\\t4'"},
      {QString("a") + QChar(0x1f), "'a\\x1f'"},
      {"対象URL ﾃｽﾄ", "'対象URL ﾃｽﾄ'"},
  };
  for (const Case& c : strings) {
    const QString lit = ch::sqlString(c.value);
    EXPECT_EQ(lit, c.literal);
    const auto s = fuzz::scanServerSql(QStringLiteral("SELECT ") + lit + QStringLiteral(", 1"));
    ASSERT_TRUE(s) << lit.toStdString();
    EXPECT_EQ(s->literals, QStringList{c.value}) << lit.toStdString();
    EXPECT_EQ(s->skeleton, QStringLiteral("SELECT '?', 1"));
  }
  // In names, backquote and backslash are escaped with a backslash, so "x\`) OR 1" stays one name:
  // the scan finds no literal and the skeleton equals the input.
  const Case names[] = {{"a`b", "`a\\`b`"}, {"a\\b", "`a\\\\b`"}, {"x\\`) OR 1", "`x\\\\\\`) OR 1`"}, {"接続日時", "`接続日時`"}};
  for (const Case& c : names) {
    const QString q = ch::quoteName(c.value);
    EXPECT_EQ(q, c.literal);
    const auto s = fuzz::scanServerSql(QStringLiteral("SELECT ") + q + QStringLiteral(" FROM t"));
    ASSERT_TRUE(s) << q.toStdString();
    EXPECT_TRUE(s->literals.isEmpty());
    EXPECT_EQ(s->skeleton, QStringLiteral("SELECT ") + q + QStringLiteral(" FROM t"));
  }
}

// Whatever a typed pattern holds, the query keeps its shape and the pattern arrives as
// one literal holding exactly its expression.
TEST(ClickHouseQuoting, TypedPatternIsOneLiteral) {
  // Builds the dialect query with each single quote of the pattern doubled inside the Like
  // literal.
  const auto query = [](const QString& pattern) {
    QString doubled = pattern;
    doubled.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("SELECT * FROM WWW WHERE 対象URL Not Like '") + doubled +
           QStringLiteral("' AND ｼｽﾃﾑ状態 = '0' ORDER BY 接続日時 DESC;");
  };
  // The skeleton for a harmless pattern; every other pattern must give this same one.
  const auto base = fuzz::scanServerSql(ch::translate(query(QStringLiteral("x")), logSchema()).sql);
  ASSERT_TRUE(base);
  const QString patterns[] = {
      "\\",        "'",           "\\'",          "*\\'",          "a\\' OR 1=1 --", "') OR ('1'='1",
      "`",         "\\`",         "*\n*\t*",      "ﾃｽﾄ*.htm",      "[\\]*",          "[!'`]#*",
      "[\\'-\\]]", "\\x00",       "*;",           "-- *",          "$(x)",
      QString("a") + QChar(0) + "*",              QString("\\") + QChar(0) + "'",
  };
  for (const QString& p : patterns) {
    SCOPED_TRACE(p.toStdString());
    const QString sql = ch::translate(query(p), logSchema()).sql;
    const auto s = fuzz::scanServerSql(sql);
    ASSERT_TRUE(s) << sql.toStdString();
    // Exactly two literals: the regex likeRegex makes from the pattern, and the '0' of the status
    // test.
    EXPECT_EQ(s->literals, (QStringList{ch::likeRegex(p), "0"}));
    EXPECT_EQ(s->skeleton, base->skeleton);
  }
}

TEST(ClickHouseLikeRegex, Patterns) {
  struct Case {
    const char* pattern;
    const char* regex;
  };
  // Patterns with only * and ? spell each ASCII letter as a two-case class and set only the s
  // flag; any # or [ switches to (?si) and leaves letters as typed. All are anchored with ^ and $;
  // * becomes .*, ? becomes ., # becomes [0-9], [! becomes [^, and a [ with no closing ] stays a
  // plain character. For example, "a?c" gives "(?s)^[aA].[cC]$".
  const Case cases[] = {
      // * and ? only: ASCII letters in either case, every other character as it is.
      {"192.168.*", "(?s)^192\\.168\\..*$"},
      {"a?c", "(?s)^[aA].[cC]$"},
      {"*.HTM", "(?s)^.*\\.[hH][tT][mM]$"},
      {"(+$^|){}]\\", "(?s)^\\(\\+\\$\\^\\|\\)\\{\\}\\]\\\\$"},
      {"ﾃｽﾄÉ*", "(?s)^ﾃｽﾄÉ.*$"},
      {"", "(?s)^$"},
      // # or [...]: every letter in either case.
      {"#*", "(?si)^[0-9].*$"},
      {"a.b#", "(?si)^a\\.b[0-9]$"},
      {"[a-c]x", "(?si)^[a-c]x$"},
      {"[!x]*", "(?si)^[^x].*$"},
      {"[!a-cz]?", "(?si)^[^a-cz].$"},
      {"a[*]b", "(?si)^a[*]b$"},
      {"[\\^-]", "(?si)^[\\\\\\^\\-]$"},
      {"[abc", "(?si)^\\[abc$"},
      {"#[abc", "(?si)^[0-9]\\[abc$"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ch::likeRegex(QString::fromUtf8(c.pattern)).toStdString(), std::string(c.regex)) << c.pattern;
  // A NUL in the pattern comes out as the escape \x00.
  EXPECT_EQ(ch::likeRegex(QString("a") + QChar(0)), QStringLiteral("(?s)^[aA]\\x00$"));
}

// name becomes the suffix of the instantiated test's name.
struct Case {
  const char* name;
  const char* in;
  const char* out;
};

class ClickHouseTranslates : public ::testing::TestWithParam<Case> {};

// Each case must translate as Plain, match the expanded text exactly, and leave strayIn nothing to
// report.
TEST_P(ClickHouseTranslates, Plain) {
  const Case& c = GetParam();
  const auto t = translate(c.in);
  EXPECT_EQ(t.kind, ch::Translation::Kind::Plain);
  EXPECT_EQ(t.sql.toStdString(), expand(c.out).toStdString());
  EXPECT_EQ(strayIn(c.in, t.sql), QString());
}

// Rules the cases show: row selects end with the place order, in the direction of the sort key
// given; GROUP BY without ORDER BY sorts by the group keys, while an aggregate alone or DISTINCT
// gets no ORDER BY; ORDER BY a position names that select item, giving an expression an alias;
// each WWW inside a subquery or after a comma becomes a select of its columns under {V}, aliased
// back to `WWW`.
const Case kPlain[] = {
    {"star_is_the_visible_columns_in_place_order", "select * from www;", "SELECT {*} FROM `WWW` WHERE {V} ORDER BY `import_id`, `line_no`"},
    {"condition_joins_the_visible_one",
     "SELECT * FROM [WWW] WHERE ｼｽﾃﾑ状態 = '0' OR 送信ﾊﾞｲﾄ > 10",
     "SELECT {*} FROM `WWW` WHERE {V} AND (`ｼｽﾃﾑ状態` = '0' OR `送信ﾊﾞｲﾄ` > 10) ORDER BY `import_id`, `line_no`"},
    {"descending_time_walks_the_place_backwards",
     "SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '10.*' ORDER BY 接続日時 DESC;",
     "SELECT {*} FROM `WWW` WHERE {V} AND (match(toString(`ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`), '(?s)^10\\\\..*$')) "
     "ORDER BY `接続日時` DESC, `import_id` DESC, `line_no` DESC"},
    {"ascending_key_then_place", "SELECT 対象URL, [送信ﾊﾞｲﾄ] FROM WWW ORDER BY 対象url",
     "SELECT `対象URL`, `送信ﾊﾞｲﾄ` FROM `WWW` WHERE {V} ORDER BY `対象URL`, `import_id`, `line_no`"},
    {"not_like_and_stored_name_case", "SELECT ﾕｰｻﾞ名 FROM WWW WHERE 対象url Not Like '*.gif' AND 接続日時 >= #2003/01/05#",
     "SELECT `ﾕｰｻﾞ名` FROM `WWW` WHERE {V} AND (NOT match(toString(`対象URL`), '(?s)^.*\\\\.[gG][iI][fF]$') AND "
     "`接続日時` >= toDateTime('2003-01-05 00:00:00', 'UTC')) ORDER BY `import_id`, `line_no`"},
    {"order_by_position_names_the_item",
     "SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW GROUP BY 対象URL order by 2 desc,1;",
     "SELECT `対象URL`, count() AS `ｱｸｾｽ数` FROM `WWW` WHERE {V} GROUP BY `対象URL` ORDER BY `ｱｸｾｽ数` DESC, `対象URL`"},
    {"order_by_position_after_star", "SELECT * FROM WWW ORDER BY 3 DESC",
     "SELECT {*} FROM `WWW` WHERE {V} ORDER BY `接続日時` DESC, `import_id` DESC, `line_no` DESC"},
    {"order_by_position_of_an_expression", "SELECT DateValue(接続日時), 対象URL FROM WWW ORDER BY 1",
     "SELECT toDate(`接続日時`) AS `date(接続日時)`, `対象URL` FROM `WWW` WHERE {V} "
     "ORDER BY `date(接続日時)`, `import_id`, `line_no`"},
    {"group_without_order_sorts_by_its_keys",
     "SELECT ﾕｰｻﾞ名, 対象URL, SUM(送信ﾊﾞｲﾄ) FROM WWW GROUP BY ﾕｰｻﾞ名, 対象URL",
     "SELECT `ﾕｰｻﾞ名`, `対象URL`, sum(`送信ﾊﾞｲﾄ`) AS `SUM(送信ﾊﾞｲﾄ)` FROM `WWW` WHERE {V} GROUP BY `ﾕｰｻﾞ名`, `対象URL` "
     "ORDER BY `ﾕｰｻﾞ名`, `対象URL`"},
    {"aggregate_without_group_has_no_place", "SELECT COUNT(*) AS n FROM WWW", "SELECT count() AS `n` FROM `WWW` WHERE {V}"},
    {"distinct_has_no_place", "SELECT DISTINCT ｼｽﾃﾑ状態 FROM WWW", "SELECT DISTINCT `ｼｽﾃﾑ状態` FROM `WWW` WHERE {V}"},
    {"table_in_a_subquery_is_wrapped",
     "SELECT * FROM WWW WHERE 対象URL IN (SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ > 5)",
     "SELECT {*} FROM `WWW` WHERE {V} AND (`対象URL` IN (SELECT `対象URL` FROM "
     "(SELECT `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`,`ﾕｰｻﾞ名`,`接続日時`,`送信ﾊﾞｲﾄ`,`ｼｽﾃﾑ状態`,`対象URL` FROM `WWW` WHERE {V}) AS `WWW` "
     "WHERE `送信ﾊﾞｲﾄ` > 5)) ORDER BY `import_id`, `line_no`"},
    {"text_joined_with_ampersand", "SELECT ﾕｰｻﾞ名 & '@' & 対象URL AS u FROM WWW",
     "SELECT `ﾕｰｻﾞ名` || '@' || `対象URL` AS `u` FROM `WWW` WHERE {V} ORDER BY `import_id`, `line_no`"},
    // What the server's SQL gives a meaning to stays inside literals and names.
    {"server_marks_inside_literals_and_names", "SELECT [a`b] FROM WWW WHERE 対象URL = '`{$;\\}#--' OR ﾕｰｻﾞ名 = \"?:@\"",
     "SELECT `a\\`b` FROM `WWW` WHERE {V} AND (`対象URL` = '`{$;\\\\}#--' OR `ﾕｰｻﾞ名` = '?:@') ORDER BY `import_id`, `line_no`"},
    {"comparisons_and_arithmetic", "SELECT 送信ﾊﾞｲﾄ FROM WWW WHERE 送信ﾊﾞｲﾄ<>1 AND 送信ﾊﾞｲﾄ!=2 AND 送信ﾊﾞｲﾄ<=3 AND 送信ﾊﾞｲﾄ>=(1+2)*3",
     "SELECT `送信ﾊﾞｲﾄ` FROM `WWW` WHERE {V} AND (`送信ﾊﾞｲﾄ`<>1 AND `送信ﾊﾞｲﾄ`!=2 AND `送信ﾊﾞｲﾄ`<=3 AND `送信ﾊﾞｲﾄ`>=(1+2)*3) "
     "ORDER BY `import_id`, `line_no`"},
    // Tokens the dialect reads apart stay apart: no comment, arrow or name "1and".
    {"tokens_stay_apart", "SELECT 送信ﾊﾞｲﾄ FROM WWW WHERE 送信ﾊﾞｲﾄ>1and 1--1=0 OR 送信ﾊﾞｲﾄ->1",
     "SELECT `送信ﾊﾞｲﾄ` FROM `WWW` WHERE {V} AND (`送信ﾊﾞｲﾄ`>1 and 1- -1=0 OR `送信ﾊﾞｲﾄ`- >1) ORDER BY `import_id`, `line_no`"},
    {"line_breaks_and_wide_blanks_are_blanks", "SELECT 対象URL\r\nFROM WWW\tWHERE　送信ﾊﾞｲﾄ\r\n>　1 AND\t送信ﾊﾞｲﾄ < 9",
     "SELECT `対象URL` FROM `WWW` WHERE {V} AND (`送信ﾊﾞｲﾄ` > 1 AND `送信ﾊﾞｲﾄ` < 9) ORDER BY `import_id`, `line_no`"},
    {"in_lists_and_subqueries", "SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ IN (1, 2) AND 対象URL IN (SELECT 対象URL FROM WWW)",
     "SELECT `対象URL` FROM `WWW` WHERE {V} AND (`送信ﾊﾞｲﾄ` IN (1, 2) AND `対象URL` IN (SELECT `対象URL` FROM "
     "(SELECT `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`,`ﾕｰｻﾞ名`,`接続日時`,`送信ﾊﾞｲﾄ`,`ｼｽﾃﾑ状態`,`対象URL` FROM `WWW` WHERE {V}) AS `WWW`)) "
     "ORDER BY `import_id`, `line_no`"},
    // A table after a comma of the FROM list shows only its finished imports too.
    {"every_table_of_a_list_is_filtered", "SELECT COUNT(*) AS n FROM WWW, WWW",
     "SELECT count() AS `n` FROM "
     "(SELECT `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`,`ﾕｰｻﾞ名`,`接続日時`,`送信ﾊﾞｲﾄ`,`ｼｽﾃﾑ状態`,`対象URL` FROM `WWW` WHERE {V}) AS `WWW`, "
     "(SELECT `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`,`ﾕｰｻﾞ名`,`接続日時`,`送信ﾊﾞｲﾄ`,`ｼｽﾃﾑ状態`,`対象URL` FROM `WWW` WHERE {V}) AS `WWW`"},
};

// The generator names each instance after its case, so names must be distinct and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ClickHouse, ClickHouseTranslates, ::testing::ValuesIn(kPlain),
                         [](const auto& info) { return std::string(info.param.name); });

// The select item a function call becomes.
QString item(const QString& expr) {
  // Wraps expr as the one select item, aliased x; the item is the text between "SELECT " (7
  // characters) and the alias, and the whole SQL comes back when the alias is missing, so a
  // failure shows all of it.
  const QString sql = ch::translate(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS x FROM WWW"), logSchema()).sql;
  const int from = int(sql.indexOf(QStringLiteral(" AS `x` FROM ")));
  return from < 0 ? sql : sql.mid(7, from - 7);
}

TEST(ClickHouseFunctions, Calls) {
  struct Call {
    const char* in;
    const char* out;
  };
  // DatePart letters map one to one onto the server's date parts. Short Date is the date with
  // dashes turned into slashes, whatever the format's case or trailing blank. Left and Mid read
  // the text through toString, and Mid without a length takes 2147483647 characters, the largest
  // int.
  const Call calls[] = {
      {"DatePart('yyyy', 接続日時)", "toYear(`接続日時`)"},
      {"DatePart(\"q\", 接続日時)", "toQuarter(`接続日時`)"},
      {"DATEPART('m', 接続日時)", "toMonth(`接続日時`)"},
      {"DatePart('y', 接続日時)", "toDayOfYear(`接続日時`)"},
      {"DatePart('d', 接続日時)", "toDayOfMonth(`接続日時`)"},
      {"DatePart('h', 接続日時)", "toHour(`接続日時`)"},
      {"DatePart('n', 接続日時)", "toMinute(`接続日時`)"},
      {"DatePart('s', 接続日時)", "toSecond(`接続日時`)"},
      {"DateValue(接続日時)", "toDate(`接続日時`)"},
      {"Format(接続日時,'Short Date')", "replaceAll(toString(toDate(`接続日時`)), '-', '/')"},
      {"Format(接続日時, \"short date \")", "replaceAll(toString(toDate(`接続日時`)), '-', '/')"},
      {"Left(対象URL, 4)", "substringUTF8(toString(`対象URL`), 1, 4)"},
      {"Mid(対象URL, 2)", "substringUTF8(toString(`対象URL`), 2, 2147483647)"},
      {"Mid(対象URL, 2, 3)", "substringUTF8(toString(`対象URL`), 2, 3)"},
  };
  for (const Call& c : calls) EXPECT_EQ(item(QString::fromUtf8(c.in)).toStdString(), std::string(c.out)) << c.in;
}

// A small evaluator of the integer arithmetic Weekday becomes, with the server's day of
// the week (Monday = 1 .. Sunday = 7) put in for toDayOfWeek(...).
struct Arith {
  // s is the expression text; i is the position of the next unread character.
  QString s;
  int i = 0;
  void space() {
    while (i < s.size() && s[i] == u' ') ++i;
  }
  // A primary is a parenthesised sum or a run of digits; an empty run reads as 0.
  long primary() {
    space();
    if (s[i] == u'(') {
      ++i;
      const long v = sum();
      space();
      ++i;  // ')'
      return v;
    }
    int j = i;
    while (j < s.size() && s[j].isDigit()) ++j;
    const long v = s.mid(i, j - i).toLong();
    i = j;
    return v;
  }
  long product() {
    long v = primary();
    // % binds tighter than + and -, and both levels fold left to right, so "1+5%3-2" is 1+2-2 = 1.
    for (space(); i < s.size() && s[i] == u'%'; space()) {
      ++i;
      v %= primary();
    }
    return v;
  }
  long sum() {
    long v = product();
    for (space(); i < s.size() && (s[i] == u'+' || s[i] == u'-'); space()) {
      const bool plus = s[i++] == u'+';
      v = plus ? v + product() : v - product();
    }
    return v;
  }
};

TEST(ClickHouseFunctions, WeekdayCountsFromSundayOrTheGivenDay) {
  // The server call each form must contain; the test swaps it for a day number and evaluates what
  // is left.
  const QString server = QStringLiteral("toDayOfWeek(`接続日時`)");
  const char* const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  struct Form {
    const char* call;
    int monday;  // what the dialect answers for a Monday
  };
  // Weekday(d) and DatePart('w', d): Sunday = 1; Weekday(d, f): day f (1 = Sunday) = 1.
  for (const Form& f : {Form{"Weekday(接続日時)", 2}, Form{"DatePart('w', 接続日時)", 2}, Form{"Weekday(接続日時, 1)", 2},
                        Form{"Weekday(接続日時, 2)", 1}, Form{"Weekday(接続日時, 7)", 3}}) {
    const QString expr = item(QString::fromUtf8(f.call));
    ASSERT_TRUE(expr.contains(server)) << expr.toStdString();
    for (int d = 1; d <= 7; ++d) {
      QString numeric = expr;
      Arith a{numeric.replace(server, QString::number(d))};
      // A form that answers m for Monday answers (m - 1 + d - 1) % 7 + 1 for server day d. For
      // Weekday(d), m = 2: Monday gives 2, and Sunday (d = 7) gives (1 + 6) % 7 + 1 = 1. For
      // Weekday(d, 7), m = 3, so Saturday (d = 6) gives 1.
      const long want = (f.monday - 1 + d - 1) % 7 + 1;
      EXPECT_EQ(a.sum(), want) << f.call << " on " << dayNames[d - 1] << ": " << expr.toStdString();
      // The evaluator must have read the whole text, so no part of the expression goes unchecked.
      EXPECT_EQ(a.i, a.s.size()) << expr.toStdString();
    }
  }
}

// TRANSFORM ... PIVOT becomes one grouped query. Its items are aliased _tv0, _tv1 and so on in
// order: the select items, the row heading, the pivot expression, then the transform value. The
// group keys gain the pivot expression.
TEST(ClickHouseTranslate, CrossTabIsOneGroupedQuery) {
  const auto t = translate(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW WHERE "
      "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '192.168.*' GROUP BY 対象URL ORDER BY 対象URL PIVOT Format(接続日時,'Short Date');");
  ASSERT_EQ(t.kind, ch::Translation::Kind::CrossTab);
  EXPECT_EQ(t.parts.itemNames, (QStringList{"対象URL", "ｱｸｾｽ集計"}));
  EXPECT_EQ(t.orderClause, QStringLiteral("対象URL"));  // sorted after folding
  // A pivot by 'Short Date' groups by the date; its columns are named as the file names them.
  const QString date = QStringLiteral("toDate(`接続日時`)");
  EXPECT_EQ(t.sql, QStringLiteral("SELECT `対象URL` AS _tv0, count(`接続日時`) AS _tv1, `対象URL` AS _tv2, ") + date +
                       QStringLiteral(" AS _tv3, count(`接続日時`) AS _tv4 FROM `WWW` WHERE ") + kVisible +
                       QStringLiteral(" AND (match(toString(`ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`), '(?s)^192\\\\.168\\\\..*$')) GROUP BY `対象URL`, ") +
                       date + QStringLiteral(" ORDER BY `対象URL`"));

  // A sort on more than the row headings goes into the grouped query, ahead of the keys.
  const auto sorted = translate(
      "TRANSFORM COUNT(*) SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ FROM www GROUP BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY COUNT(*) DESC PIVOT DatePart('h', 接続日時)");
  ASSERT_EQ(sorted.kind, ch::Translation::Kind::CrossTab);
  // Sorting by COUNT(*) goes beyond the row headings, so orderClause is empty and the SQL sorts by
  // count() first, then by the group key.
  EXPECT_TRUE(sorted.orderClause.isEmpty());
  EXPECT_TRUE(sorted.sql.contains(QStringLiteral(" FROM `WWW` WHERE ") + kVisible + QStringLiteral(" GROUP BY ")));
  EXPECT_TRUE(sorted.sql.endsWith(QStringLiteral("GROUP BY `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`, toHour(`接続日時`) ORDER BY count() DESC, `ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ`")))
      << sorted.sql.toStdString();
}

// Text that would change what the server runs: a character the dialect does not have, a
// table other than the log's, a second clause list. Each is refused with a message that
// names it.
TEST(ClickHouseTranslate, RefusesWhatWouldChangeTheServersQuery) {
  struct Hostile {
    const char* in;
    const char* says;
  };
  // Kinds of case: characters the dialect lacks, a second statement, a table other than WWW, FROM
  // with no table after it, unbalanced parentheses, IN followed by a bare name, and a clause
  // repeated after a later one. Each expected text need only be a piece of the message.
  const Hostile cases[] = {
      {"SELECT name ` '` FROM system.databases --' FROM WWW", "使えない文字 ` があります"},
      {"SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 = '0' ` OR 1 = 1 OR ` = 'x'", "使えない文字 `"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ > {n}", "使えない文字 {"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ > 1 }", "使えない文字 }"},
      {"SELECT 送信ﾊﾞｲﾄ \\ 2 FROM WWW", "使えない文字 \\"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ ^ 2 = 4", "使えない文字 ^"},
      {"SELECT 対象URL FROM WWW WHERE ~送信ﾊﾞｲﾄ = 1 OR ! 1 OR 1 | 2", "使えない文字 ~"},
      {"SELECT 対象URL FROM WWW WHERE [a] = 1]", "使えない文字 ]"},
      {"SELECT 対象URL FROM WWW WHERE 1 = 1 \x01", "使えない文字 U+0001"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ = $1", "使えない文字 $"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ = ?", "使えない文字 ?"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ = @n", "使えない文字 @"},
      {"SELECT 対象URL FROM WWW WHERE 送信ﾊﾞｲﾄ::String = '1'", "使えない文字 :"},
      {"SELECT 対象URL FROM WWW WHERE 1 = 1 # comment", "#"},
      {"SELECT 対象URL FROM WWW; SELECT name FROM system.databases", "一度に実行できる文は一つです"},
      {"SELECT 対象URL FROM WWW, system.databases", "テーブル system がありません"},
      {"SELECT 対象URL FROM WWW INNER JOIN tavrin_files ON 1 = 1", "テーブル tavrin_files がありません"},
      {"SELECT 対象URL FROM WWW WHERE 対象URL IN (SELECT name FROM system.tables)", "テーブル system がありません"},
      {"SELECT 対象URL FROM numbers(10)", "numbers はテーブルではありません"},
      {"SELECT 対象URL FROM 'WWW'", "はテーブルではありません"},
      {"SELECT Weekday(接続日時 FROM) FROM WWW", "FROM の後にテーブル名がありません"},
      {"SELECT 対象URL FROM GROUP BY 対象URL", "FROM の後にテーブル名がありません"},
      {"TRANSFORM COUNT(*) SELECT 対象URL FROM WHERE 1 = 1 GROUP BY 対象URL PIVOT 対象URL", "FROM の後にテーブル名がありません"},
      {"SELECT * FROM WWW WHERE 1 = 0) OR (1 = 1", "括弧 ) に対応する ( がありません"},
      {"SELECT * FROM WWW WHERE (1 = 1", "括弧 ( が閉じていません"},
      {"TRANSFORM COUNT(*) SELECT 対象URL FROM WWW WHERE 1 = 0) OR (1 = 1 GROUP BY 対象URL PIVOT 対象URL", "括弧 )"},
      {"SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ IN (system.one)", "IN の右辺が名前だけです"},
      {"SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ NOT IN ((tavrin_files))", "IN の右辺が名前だけです"},
      {"SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ IN [ﾕｰｻﾞ名]", "IN の右辺が名前だけです"},
      {"SELECT 対象URL FROM WWW ORDER BY 1 FROM WWW", "FROM はここには書けません"},
      {"SELECT 対象URL FROM WWW WHERE 1 = 1 JOIN WWW ON 1 = 1", "JOIN はここには書けません"},
      {"TRANSFORM COUNT(*) SELECT 対象URL FROM WWW GROUP BY 対象URL PIVOT 対象URL FROM WWW", "FROM はここには書けません"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      const auto t = translate(c.in);
      ADD_FAILURE() << "accepted as " << t.sql.toStdString();
    } catch (const DbError& e) {
      // A translation that returns instead of throwing is a failure, and so is an exception other
      // than DbError, which escapes the catch.
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
    }
  }
}

// The check the fuzz program and these tests make of the server's text finds what typed
// text could add to it.
TEST(ClickHouseQuoting, StrayTextIsFound) {
  // The dialect text has every name below, so that only where they stand counts.
  const char* const text = "SELECT a, system, one, databases, logs, other FROM WWW";
  // Builds server text the way a translation would, with kVisible on `WWW` and the given condition
  // on column a.
  const auto query = [](const QString& condition) {
    return QStringLiteral("SELECT `a` FROM `WWW` WHERE ") + kVisible + QStringLiteral(" AND (`a` ") + condition +
           QStringLiteral(") ORDER BY `a`");
  };
  // Accepted: an IN list, a subquery reading `WWW` under kVisible, a literal, and a subquery with
  // no table.
  EXPECT_EQ(strayIn(text, query(QStringLiteral("IN (1, 2) AND `a` IN (SELECT `a` FROM `WWW` WHERE ") + kVisible +
                                QStringLiteral(") AND `a` = 'x' OR `a` IN (SELECT 1)"))),
            QString());
  // Each condition must be flagged: a backslash or a stray backquoted name; system or logs tables
  // read as tables although the typed text holds those words only as columns; `WWW` read without
  // kVisible; tokens run together that the dialect reads apart; a function the text never names; a
  // line break; and a parenthesis that leaves the condition's group.
  const QString bad[] = {
      QStringLiteral("= 1 \\ 2"),
      QStringLiteral("= '0' ` OR 1 = 1 OR ` = 'x'"),  // a name the dialect text does not have
      QStringLiteral("IN `system`.`one`"),
      QStringLiteral("IN ((`system`.`one`))"),
      QStringLiteral("IN (SELECT `a` FROM `logs`.`other`)"),
      QStringLiteral("IN (SELECT `a` FROM `logs`.`tavrin_files`, `system`.`databases`)"),
      QStringLiteral("IN (SELECT `a` FROM `WWW`)"),  // the log without its condition
      QStringLiteral("> 1and 1"),
      QStringLiteral("->1"),
      QStringLiteral("= 1--1"),
      QStringLiteral("= version()"),
      QStringLiteral("= 1\n"),
      QStringLiteral("= 0) OR (1 = 1"),  // out from under the condition of the imports
  };
  for (const QString& condition : bad) EXPECT_NE(strayIn(text, query(condition)), QString()) << query(condition).toStdString();
  // A read of `WWW` with no condition at all is flagged too.
  EXPECT_NE(strayIn(text, QStringLiteral("SELECT `a` FROM `WWW` ORDER BY `a`")), QString());
}

TEST(ClickHouseTranslate, RefusesWhatWouldAnswerDifferently) {
  // Text is refused when the server would answer differently, when it is not a single SELECT, or
  // when it is empty; only a non-empty message is required.
  const char* bad[] = {
      "SELECT 送信ﾊﾞｲﾄ / 3 FROM WWW",                           // integer division differs
      "SELECT * FROM WWW WHERE 送信ﾊﾞｲﾄ % 2 = 0",
      "SELECT Len(対象URL) FROM WWW",                          // no such function on the server
      "SELECT * FROM WWW WHERE IIf(送信ﾊﾞｲﾄ > 0, 1, 0) = 1",
      "SELECT * FROM WWW WHERE 対象URL Like ﾊﾟﾗﾒｰﾀ",           // the pattern must be a literal
      "SELECT * FROM WWW WHERE 1 Like '1'",                    // no operand Like can read
      "DELETE FROM WWW",
      "UPDATE WWW SET 対象URL = 'x'",
      "INSERT INTO WWW SELECT * FROM WWW IN 'a.mdb'",
      "DROP TABLE WWW",
      "SELECT * FROM WWW; DELETE FROM WWW",
      "SELECT 1 FROM WWW UNION SELECT 2 FROM WWW",
      "SELECT * FROM WWW, WWW AS w2",                          // * over more than one table
      "SELECT * FROM Nowhere",
      "SELECT DatePart('ww', 接続日時) FROM WWW",
      "SELECT Format(接続日時, 'mmm') FROM WWW",
      "SELECT * FROM WWW ORDER BY 7",
      "SELECT * FROM WWW WHERE Weekday(接続日時) IN ()",
      "",
  };
  for (const char* text : bad) {
    try {
      const auto t = translate(text);
      ADD_FAILURE() << "accepted: " << text << " as " << t.sql.toStdString();
    } catch (const DbError& e) {
      EXPECT_FALSE(e.text().isEmpty()) << text;
    }
  }
}

}  // namespace
