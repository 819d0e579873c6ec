#pragma once
// Rows sent to the server in its binary row form, in large blocks, by a sending thread
// of their own: the thread that binds the rows goes on while a block is on its way.

#include "platform/db/clickhouse/http_link.h"
#include "platform/db/engine.h"

#include <QList>

#include <memory>

namespace db::clickhouse {

// Where blocks go: a server and its INSERT ... FORMAT RowBinary statement.
struct InsertTarget {
  std::shared_ptr<HttpLink> link;
  QString insert;
};

// The blocks go to `targets` in turn (the shards of a cluster, each to its own table).
// `types` are the server types of the columns the appender binds, in order; `fixedBytes`
// (the encoded values of the columns the statements name after them) ends every row.
std::unique_ptr<RowAppender> makeRowBinaryAppender(const QList<InsertTarget>& targets, const QStringList& types,
                                                   const QByteArray& fixedBytes, const Settings& settings);

}  // namespace db::clickhouse
