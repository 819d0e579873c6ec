#pragma once
// The import's way through a log file, all from memory: the file check (ChkLogFile on a
// device), then every line read (LineReader, gzip-compressed input inflated on the way),
// split by the reader of each format the import knows and turned into the values of a
// row (bindRow).
//
// Every value handed to the store must be valid UTF-8 for a column of WWW.

#include "fuzz/fuzz_check.h"
#include "analyzer/store/line_decoder.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/row_binding.h"
#include "common/cp932.h"
#include "logformats/line_reader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace fuzz {
namespace log_import_detail {

// Looks at what the import would store, and nothing else.
class CheckingAppender : public db::RowAppender {
 public:
  void bindText(int column, const char* utf8, int bytes) override {
    checkColumn(column);
    FUZZ_CHECK(bytes >= 0);
    const QByteArray raw(utf8, bytes);
    FUZZ_CHECK(QString::fromUtf8(raw).toUtf8() == raw);  // UTF-8
  }
  void bindText(int column, const QString&) override { checkColumn(column); }
  void bindInt64(int column, std::int64_t) override { checkColumn(column); }
  void bindNull(int column) override { checkColumn(column); }
  void append() override {}

 private:
  static void checkColumn(int column) {
    FUZZ_CHECK(column >= 0 && column < store::ColumnCount);
  }
};

void readAll(const QByteArray& bytes, logformats::LogKind kind, const store::UrlFilter& filter, const QTimeZone& zone) {
  // One reader for every input: it keeps its block from file to file, as it does in
  // the import, instead of allocating a fresh megabyte three times an input.
  static logformats::LineReader reader;
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  // A small line limit, so that too-long lines are met with small inputs too.
  if (!reader.open(std::move(buffer), 4096)) return;
  store::LineDecoder decoder(kind, filter, zone);
  store::LogItem item;
  std::string reason;
  char when[19];
  CheckingAppender appender;
  for (int failures = 0; failures < 4;) {
    std::string_view line;
    logformats::LineReader::Status status;
    try {
      status = reader.next(line);
    } catch (const logformats::LineReader::ReadError&) {
      ++failures;  // damaged compressed data: the next call reads on
      continue;
    }
    if (status == logformats::LineReader::End) break;
    if (status == logformats::LineReader::TooLong) continue;
    line = store::trimBlanks(line);
    if (line.empty()) continue;
    if (decoder.decode(line, item, reason) != store::LineDecoder::Take) continue;
    const bool ascii = cp932::isAscii(line);
    qint64 cut = 0;
    store::bindRow(appender, item, ascii, decoder.isUtf8(line, ascii), when, &cut);
    FUZZ_CHECK(cut >= 0 && cut <= store::ColumnCount);
  }
}

}  // namespace log_import_detail

using namespace log_import_detail;

inline int LogImportInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  // The file check reads the input from memory, as the import reads a device it is given:
  // no file is written per input.
  logformats::LogKind kind = logformats::LogKind::Unknown;
  try {
    auto device = std::make_unique<QBuffer>();
    device->setData(bytes);
    const int check = ChkLogFile(QStringLiteral("input.log"), std::move(device), &kind);
    FUZZ_CHECK(check <= 0 || kind != logformats::LogKind::Unknown);  // a taken file has a kind
  } catch (const LogFileError&) {
  }

  // Every reader sees the lines, whatever the check said: a file may change its look
  // after the lines the check reads.
  static const QTimeZone tokyo("Asia/Tokyo"), newYork("America/New_York");
  static const store::UrlFilter filters[] = {
      {},
      {1, NotExtList(1, {}, {}, {})},
      {2, {QStringLiteral(".ASP"), QStringLiteral(".日本")}},
      {3, {QStringLiteral(".HTM")}},
  };
  const store::UrlFilter& filter = filters[size % 4];
  readAll(bytes, logformats::LogKind::Iis, filter, tokyo);
  readAll(bytes, logformats::LogKind::W3c, filter, size % 2 ? tokyo : newYork);
  readAll(bytes, logformats::LogKind::NcsaCommon, filter, tokyo);
  return 0;
}

}  // namespace fuzz
