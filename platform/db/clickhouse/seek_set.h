#pragma once
// The rows of a list over a server, at any size, with nothing kept per row. A count of
// the rows per group of the sort key (per hour of a date-time, per value otherwise) tells
// where each group starts; a row is fetched with its page by seeking to its group on the
// sort key and counting into the group, never by skipping every row before it. A few
// pages are held at a time.

#include "platform/db/clickhouse/answer.h"
#include "platform/db/engine.h"

#include <functional>
#include <memory>

namespace db::clickhouse {

// Runs a dialect query on the server.
using DialectRunner = std::function<std::unique_ptr<AnswerRows>(const QString& dialect)>;
// Opens another set of the same database (a plain one to stream a whole result, or a set
// sorted another way).
using SetOpener = std::function<std::unique_ptr<RecordSet>(const QString& dialect, RecordSetKind kind)>;

// A seek set for `query` when it is a plain SELECT of columns of one table ordered by one
// column; nullptr for any other query. `fieldsOf` gives a table's fields (none for a
// table that is not there). Opening sends no query.
std::unique_ptr<RecordSet> openSeekSet(const QString& query,
                                       const std::function<QVector<FieldDef>(const QString& table)>& fieldsOf,
                                       DialectRunner run, SetOpener open);

}  // namespace db::clickhouse
