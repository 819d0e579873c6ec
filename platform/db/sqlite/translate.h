#pragma once
// The dialect's SQLite target: dialect statements and fragments as SQLite text, cross
// tabs as a grouped query and (for the common shape) a plan the engine counts itself.
// Everything here is pure text work, so it is tested without a database. Failures throw
// db::DbError.

#include "platform/db/dialect_syntax.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace db::dialect {

using syntax::Combine;

struct CrossTab {
  // One grouped query. Its columns: the row items, then the group keys, then the pivot
  // value, then the cell value, one result row per (group, pivot value).
  QString groupedSql;
  QStringList itemNames;       // the row-heading columns as the result names them
  QVector<Combine> itemCombine;
  int keyCount = 0;
  // The ORDER BY of the cross tab when every entry names a row-heading column (sorted in
  // memory afterwards); empty when none was given or the grouped query already orders.
  QString orderClause;

  // The common shape (cells and totals are counts, the other row headings are group keys,
  // the rows come in key order) is counted by the engine itself in one pass over the rows
  // of `scanSql`; empty when the cross tab needs `groupedSql`. The scan's columns: the
  // group keys, the pivot (for a date bucket: the date-time it is taken from), then
  // every counted argument (`countColumns` of them).
  QString scanSql;
  // For a source that is one table: the scan over the rowids ?1 to ?2, and the query of
  // the table's smallest and largest rowid, so that a large table is read in parts.
  QString scanRangeSql;
  QString rowRangeSql;
  int countColumns = 0;
  // Per row-heading column: Key items give the group key they show, Count items the scan
  // column they count (-1 for COUNT(*)).
  QVector<int> itemSource;
  int cellCountColumn = -1;  // the scan column the cells count, -1 for COUNT(*)
  // A pivot of DatePart or Format('Short Date') over a plain column is bucketed by the
  // engine from the stored date-time text; `pivotSql` ("SELECT expr(?1)") gives the
  // bucket of any other value.
  enum class Bucket { None, Hour, Weekday, Month, Quarter, Year, Day, ShortDate };
  Bucket bucket = Bucket::None;
  QString pivotSql;
};

struct Translation {
  enum class Kind { Plain, CrossTab, InsertFromFile };
  Kind kind = Kind::Plain;
  QString sql;     // Plain: the statement; InsertFromFile: the INSERT over schema "merge_src"
  QString file;    // InsertFromFile: the file to read rows from, quotes undone
  CrossTab crossTab;
};

// Translates one statement. A trailing ";" is allowed; a second statement is not.
Translation translate(const QString& text);

// Translates a clause or expression (for example a sort clause "[対象URL] desc").
QString translateFragment(const QString& text);

// The clauses of a plain SQLite SELECT, split at their top-level keywords.
struct SelectParts {
  bool distinct = false;
  QString columns;   // the select list
  QString from;
  QString where;
  QString groupBy;
  QString having;
  QString orderBy;
  QString limit;
};
// nullopt for anything that is not a single SELECT (compound queries included).
std::optional<SelectParts> splitSelect(const QString& sqliteSelect);

// True when the select list holds an aggregate function call.
bool hasAggregate(const QString& sqliteColumns);

// A pattern of only * and ? (and ordinary characters, see isSimplePattern) as a LIKE
// pattern; `needsEscape` tells whether it had to escape % or _.
QString toLikePattern(const QString& pattern, bool* needsEscape);

}  // namespace db::dialect
