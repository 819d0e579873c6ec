#pragma once
// The analyzer's query dialect, read without translating it.
//
// The analyzer writes its queries the way its original engine understood them: Like with
// *, ?, # and [...] wildcards, #yyyy/mm/dd hh:mm:ss# date literals, [bracketed] names,
// DateValue / Weekday / DatePart / Format, TRANSFORM ... PIVOT cross tabs and
// INSERT INTO t SELECT * FROM t IN 'file'. The parser (dialect_syntax.h) is shared by
// every engine; each engine translates the dialect into its own text (the SQLite engine:
// sqlite/translate.h). Failures throw db::DbError.

#include <QString>
#include <QVector>
#include <optional>

namespace db::dialect {

// The dialect query with everything from its first top-level ORDER BY replaced by
// "ORDER BY " + clause (appended when the query has none). A trailing ";" is dropped.
QString withOrderBy(const QString& query, const QString& clause);

// A name as the dialect writes it: in brackets, each "]" inside doubled. Every name that
// comes from the data (a cross tab's column is a URL, say) goes into a query or a sort
// clause this way; the parser reads "]]" inside brackets back as one "]".
QString bracketName(const QString& name);

// One entry of a sort clause: a column name (brackets removed) or a 1-based position.
struct SortKey {
  QString name;
  int position = 0;  // > 0 when the entry was a number
  bool descending = false;
};
// nullopt when an entry is an expression rather than a name or a position.
std::optional<QVector<SortKey>> parseSortClause(const QString& clause);

// Like patterns. True when a pattern holds only * and ? (and ordinary characters), the
// wildcards a LIKE pattern can express.
bool isSimplePattern(const QString& pattern);
// The full wildcard match (* ? # [abc] [a-z] [!abc]), ignoring letter case.
bool wildcardMatch(const QString& pattern, const QString& text);

}  // namespace db::dialect
