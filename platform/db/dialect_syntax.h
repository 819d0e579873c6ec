#pragma once
// The dialect's parser: query text cut into tokens, and the walks over them that every
// translation of the dialect needs (top-level keywords, parentheses, comma lists).
// Failures throw db::DbError with a text for the user.

#include <QString>
#include <QVector>

#include <optional>

namespace db::dialect::syntax {

enum class T { Space, Word, Number, String, DqString, Bracket, Date, Punct };

struct Tok {
  T type;
  QString text;   // as written
  QString value;  // strings and names without their quotes; dates in stored form
  int pos = 0;    // offset in the source text
};

[[noreturn]] void fail(const QString& what);

// The tokens of `s`, spaces included; fails on unclosed quotes, brackets and dates, and
// on parameter marks.
QVector<Tok> tokenize(const QString& s);

bool isWord(const Tok& t, const char* w);
bool isPunct(const Tok& t, const char* p);
// The first token at or after i that is not a space, or `end`.
int nextSolid(const QVector<Tok>& t, int i, int end);
// Index of the ")" that closes the "(" at `open`.
int matchParen(const QVector<Tok>& t, int open, int end);

struct Range {
  int begin, end;
};

// Splits [begin, end) at top-level commas.
QVector<Range> splitCommas(const QVector<Tok>& t, int begin, int end);
// The single literal of an argument such as 'h' or "Short Date".
QString literalArg(const QVector<Tok>& t, Range r, const QString& function);
// Drops a trailing ";" and refuses a second statement.
int statementEnd(const QVector<Tok>& t);
// Index of the top-level keyword (a pair such as GROUP BY when `second` is given) at or
// after `from`, or `end`.
int findTop(const QVector<Tok>& t, int from, int end, const char* word, const char* second = nullptr);
// Skips the BY of GROUP BY / ORDER BY.
int afterPair(const QVector<Tok>& t, int i, int end);
// The text of [begin, end) as written, trimmed.
QString raw(const QVector<Tok>& t, int begin, int end);
bool isAggregateName(const QString& w);
bool containsAggregate(const QVector<Tok>& t, int begin, int end);
// The argument of a plain COUNT(...) call spanning [r.begin, r.end) ("*" included);
// nullopt for anything else (DISTINCT, other aggregates, arithmetic around the call).
std::optional<Range> countArgument(const QVector<Tok>& t, Range r);

// How a row-heading column of a cross tab is combined over the pivot groups.
enum class Combine { Key, Count, Sum, Min, Max };

// TRANSFORM cell SELECT items FROM source [WHERE condition] GROUP BY keys [ORDER BY
// order] PIVOT pivot, as token ranges; every target renders them in its own text.
struct CrossTabParts {
  Range cell;
  QVector<Range> items;  // without their AS names
  QStringList itemNames;
  QVector<Combine> itemCombine;
  QVector<std::optional<Range>> countArgs;  // per item: the argument of a plain COUNT
  Range source;
  std::optional<Range> condition;
  QVector<Range> keys;
  std::optional<Range> order;  // the sort clause after ORDER BY
  Range pivot;
  // True when every entry of the sort clause names a row-heading column (or there is
  // none): the rows are then sorted after folding, not by the grouped query.
  bool orderByItems = true;
};
// The tokens [0, end) start at TRANSFORM.
CrossTabParts parseCrossTab(const QVector<Tok>& t, int end);

}  // namespace db::dialect::syntax
