#pragma once
// Result sets of a server: a plain answer streams straight into a text reader (a CSV of
// millions of rows holds one row at a time) and is read whole into memory only when a
// cursor moves over it; a cross tab is folded from its grouped rows.

#include "platform/db/clickhouse/answer.h"
#include "platform/db/clickhouse/translate.h"
#include "platform/db/memory_set.h"

#include <functional>

namespace db::clickhouse {

// Runs server SQL and returns its answer.
using Runner = std::function<std::unique_ptr<AnswerRows>(const QString& sql)>;

std::unique_ptr<RecordSet> openPlainSet(const Runner& run, const QString& sql, const QString& source,
                                        RecordSetKind kind, detail::MemorySet::Reopen reopen);
std::unique_ptr<RecordSet> openCrossTabSet(const Runner& run, const dialect::to_clickhouse::Translation& t,
                                           const QString& source, RecordSetKind kind, detail::MemorySet::Reopen reopen);

}  // namespace db::clickhouse
