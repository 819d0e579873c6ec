#pragma once
// One taken log line as the values of one row of WWW.

#include "analyzer/store/log_parser.h"
#include "platform/db/engine.h"

#include <QString>
#include <optional>

namespace store {

// Fills the appender with the values of one taken line; on a value that does not
// convert returns the reason. `ascii` says the whole line is ASCII (no field needs
// decoding); `utf8` that its texts are UTF-8 rather than code page 932 (texts are still
// cut to the same code-page byte lengths). `when` holds the converted 接続日時 until the
// row is appended. The target URL and the parameters are stored whole; every other text
// is cut to its column's size in code-page bytes, and each cut adds 1 to `*cut`.
std::optional<QString> bindRow(db::RowAppender& app, const LogItem& item, bool ascii, bool utf8, char (&when)[19],
                               qint64* cut = nullptr);

}  // namespace store
