#pragma once
// The dialect's ClickHouse target. Everything the analyzer sends and what the query
// command accepts becomes SQL that the server versions we support (from 18.16 on) all
// read, with the results the file engine gives: the same rows, in the same order, with
// the same values. What has no faithful translation fails with a DbError saying what,
// never with a different result. Pure text work, tested without a server.

#include "platform/db/dialect_syntax.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db::dialect::to_clickhouse {

// A string literal: quotes and backslashes escaped, control bytes written as escapes.
QString sqlString(const QString& v);
// A name in back quotes.
QString quoteName(const QString& name);
// A wildcard pattern of the dialect's Like as an RE2 expression over the whole text.
// `simple` patterns (only * and ?) ignore the case of ASCII letters only, as LIKE does in
// the file; the others ignore the case of every letter.
QString likeRegex(const QString& pattern);

// What the translation needs to know of the server's tables.
struct Schema {
  // The stored name of a table named in any letter case; empty when there is none.
  std::function<QString(const QString& name)> table;
  // The columns of a table as a query sees them (`SELECT *`), in order.
  std::function<QStringList(const QString& table)> columns;
  // The condition that keeps the rows a table shows (empty: every row).
  std::function<QString(const QString& table)> visible;
  // The columns that give a table's rows in stored order (empty: none).
  std::function<QStringList(const QString& table)> place;
};

struct Translation {
  enum class Kind { Plain, CrossTab };
  Kind kind = Kind::Plain;
  // Plain: the SELECT. CrossTab: the grouped query whose columns are the row items, the
  // group keys, the pivot value and the cell value, in key order.
  QString sql;
  syntax::CrossTabParts parts;
  // CrossTab: the dialect sort clause over its row headings, applied after folding.
  QString orderClause;
};

// Translates one SELECT or TRANSFORM statement of the dialect. Statements that change
// data are refused: the server's rows change only through the import.
Translation translate(const QString& text, const Schema& schema);

}  // namespace db::dialect::to_clickhouse
