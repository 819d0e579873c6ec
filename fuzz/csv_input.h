#pragma once
// The CSV writer on arbitrary texts, read back by a strict RFC 4180 reader: every field
// must come back as it went in (for code page 932, as that code page holds it), and the
// rows of a table model must give the same bytes as the same rows read as texts.
//
// Input: one byte of options (column count, encoding, heading, column order), then the
// fields separated by 0x1F, row after row. The first fields name the columns.

#include "fuzz/fuzz_check.h"
#include "analyzer/output/csv_writer.h"
#include "common/cp932.h"

#include <QBuffer>
#include <QStandardItemModel>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {
namespace csv_detail {

class FieldRows : public db::TextRows {
 public:
  FieldRows(const QStringList& names, const std::vector<std::vector<std::string>>& rows) : names_(names), rows_(rows) {}
  int fieldCount() const override { return int(names_.size()); }
  QString fieldName(int i) const override { return names_[i]; }
  std::int64_t known() const override { return std::int64_t(rows_.size()); }
  bool next() override { return ++row_ < std::int64_t(rows_.size()); }
  std::string_view text(int i) override { return rows_[std::size_t(row_)][std::size_t(i)]; }

 private:
  QStringList names_;
  const std::vector<std::vector<std::string>>& rows_;
  std::int64_t row_ = -1;
};

// RFC 4180: fields separated by ",", records ended by CR LF; a field holding a comma, a
// quote, CR or LF is quoted, quotes inside doubled. Anything else fails the check.
std::vector<QStringList> readCsv(const QString& text) {
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (text[i] == u'"') {
      ++i;
      for (;;) {
        FUZZ_CHECK(i < n);  // the quote is closed
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < n && text[i] != u',' && text[i] != u'\r') {
        FUZZ_CHECK(text[i] != u'"' && text[i] != u'\n');  // else quoted
        field += text[i++];
      }
    }
    FUZZ_CHECK(i < n);  // every record ends in CR LF
    if (text[i] == u',') {
      record << field;
      field.clear();
      ++i;
      continue;
    }
    FUZZ_CHECK(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n');
    record << field;
    field.clear();
    records.push_back(record);
    record.clear();
    i += 2;
  }
  return records;
}

}  // namespace csv_detail

using namespace csv_detail;

inline int CsvInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int columns = 1 + data[0] % 6;
  const CsvEncoding encoding = data[0] & 0x40 ? CsvEncoding::Cp932 : CsvEncoding::Utf8;
  const bool heading = data[0] & 0x80;
  const bool reversed = data[0] & 0x20;

  // The pieces, as UTF-8 texts (the rows a result gives are UTF-8).
  QStringList pieces;
  for (const QByteArray& raw : QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x1f'))
    pieces << QString::fromUtf8(raw);
  QStringList names;
  for (int c = 0; c < columns; ++c) names << (c < pieces.size() ? pieces[c] : QString());
  std::vector<std::vector<std::string>> rows;
  for (qsizetype at = columns; at < pieces.size(); at += columns) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) row.push_back(at + c < pieces.size() ? pieces[at + c].toStdString() : "");
  }

  CsvOptions options;
  options.encoding = encoding;
  options.heading = heading;
  if (reversed)
    for (int c = columns - 1; c >= 0; --c) options.columns << c;
  QList<int> order = options.columns;
  if (order.isEmpty())
    for (int c = 0; c < columns; ++c) order << c;

  CsvObserver quiet;
  QBuffer fromTexts;
  fromTexts.open(QIODevice::WriteOnly);
  FieldRows texts(names, rows);
  CsvWriter writer(options);
  FUZZ_CHECK(writer.write(texts, fromTexts, quiet) == CsvEnd::Completed);
  FUZZ_CHECK(writer.rowsWritten() == qint64(rows.size()));

  QStandardItemModel model(int(rows.size()), columns);
  model.setHorizontalHeaderLabels(names);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns; ++c)
      model.setItem(int(r), c, new QStandardItem(QString::fromStdString(rows[r][std::size_t(c)])));
  QBuffer fromModel;
  fromModel.open(QIODevice::WriteOnly);
  CsvWriter modelWriter(options);
  FUZZ_CHECK(modelWriter.write(model, fromModel, quiet) == CsvEnd::Completed);
  FUZZ_CHECK(fromModel.data() == fromTexts.data());

  // Read back: what each field is once it has been through the file's encoding.
  const auto stored = [&](const QString& s) {
    return encoding == CsvEncoding::Utf8 ? s : cp932::decode(cp932::encode(s).toStdString());
  };
  const QByteArray& out = fromTexts.data();
  const QString text = encoding == CsvEncoding::Utf8 ? QString::fromUtf8(out) : cp932::decode(out.toStdString());
  const std::vector<QStringList> records = readCsv(text);
  FUZZ_CHECK(records.size() == rows.size() + (heading ? 1 : 0));
  std::size_t k = 0;
  if (heading) {
    FUZZ_CHECK(records[0].size() == columns);
    for (int c = 0; c < columns; ++c)
      FUZZ_CHECK(records[0][c] == stored(names[order[c]]));
    k = 1;
  }
  for (std::size_t r = 0; r < rows.size(); ++r, ++k) {
    FUZZ_CHECK(records[k].size() == columns);
    for (int c = 0; c < columns; ++c)
      FUZZ_CHECK(records[k][c] == stored(QString::fromStdString(rows[r][std::size_t(order[c])])));
  }
  return 0;
}

}  // namespace fuzz
