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
// row is appended.
std::optional<QString> bindRow(db::RowAppender& app, const LogItem& item, bool ascii, bool utf8, char (&when)[19]);

}  // namespace store
