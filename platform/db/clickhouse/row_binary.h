#pragma once
// Rows sent to the server in its binary row form, in large blocks, by a sending thread
// of their own: the thread that binds the rows goes on while a block is on its way.

#include "platform/db/clickhouse/http_link.h"
#include "platform/db/engine.h"

#include <memory>

namespace db::clickhouse {

// `insert` is the INSERT ... FORMAT RowBinary statement; `types` the server types of the
// columns the appender binds, in order; `fixedBytes` (the encoded values of the columns
// the statement names after them) ends every row.
std::unique_ptr<RowAppender> makeRowBinaryAppender(HttpLink& link, const QString& insert, const QStringList& types,
                                                   const QByteArray& fixedBytes, const Settings& settings);

}  // namespace db::clickhouse
