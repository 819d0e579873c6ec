/*
 * Turns a record set into CSV lines and writes each one as UTF-8 or CP932 bytes. writeCsv builds
 * the heading from the field names, then walks the rows from the first, passing every value
 * through csvField, and stops with false at the first short write.
 */
#include "analyzer/cli/csv_writer.h"

#include "common/cp932.h"

namespace cli {

// Only a comma, a quote, a CR or an LF forces quoting: a"b becomes "a""b" inside outer quotes,
// while any other text, empty included, comes back unchanged.
QString csvField(const QString& value) {
  bool quote = false;
  for (QChar c : value)
    if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
      quote = true;
      break;
    }
  if (!quote) return value;
  QString out = value;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

namespace {

bool put(std::FILE* out, const QString& line, CsvEncoding encoding) {
  const QByteArray bytes = encoding == CsvEncoding::Cp932 ? cp932::encode(line) : line.toUtf8();
  return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size());
}

}  // namespace

bool writeCsv(db::RecordSet& rs, std::FILE* out, CsvEncoding encoding) {
  const int n = rs.fieldCount();
  QString line;
  for (int i = 0; i < n; ++i) {
    if (i) line += u',';
    line += csvField(rs.fieldName(i));
  }
  line += QStringLiteral("\r\n");
  if (!put(out, line, encoding)) return false;
  // bof and eof both true means there are no rows, so only the heading is flushed and moveFirst is
  // never called.
  if (rs.bof() && rs.eof()) return std::fflush(out) == 0;
  rs.moveFirst();
  while (!rs.eof()) {
    line.clear();
    for (int i = 0; i < n; ++i) {
      if (i) line += u',';
      line += csvField(rs.text(i));
    }
    line += QStringLiteral("\r\n");
    if (!put(out, line, encoding)) return false;
    rs.moveNext();
  }
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace cli
