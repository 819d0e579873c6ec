#pragma once
// CSV text of a result: a heading line of field names, then one line per row, values as
// a grid shows them. A value holding a comma, a quote or a line break is quoted, with
// quotes doubled; lines end in CR LF.

#include "platform/db/engine.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace cli {

enum class CsvEncoding { Utf8, Cp932 };

QString csvField(const QString& value);
// Writes the whole result; false when the output could not be written.
bool writeCsv(db::RecordSet& rs, std::FILE* out, CsvEncoding encoding);

}  // namespace cli
