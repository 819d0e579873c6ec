#include "analyzer/output/csv_writer.h"

#include "common/cp932.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QIODevice>
#include <QStringEncoder>

#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr qint64 kEventInterval = 50;        // ms of writing between letting events run
constexpr qsizetype kFlushAt = 64 * 1024;   // bytes gathered before they go to the device

class WriteFailed {};

// Gathers the encoded bytes of many lines and hands them to the device in large writes.
// Each value is encoded in one call: UTF-8 (and pure ASCII in any encoding) straight into
// the buffer, other text through the code-page converter.
class LineSink {
 public:
  LineSink(QIODevice& device, CsvEncoding encoding)
      : device_(device), encoding_(encoding), utf8_(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {
    buffer_.reserve(kFlushAt + 4096);
  }

  void field(const QString& text, bool first) {
    if (!first) buffer_.append(',');
    bool quote = false, ascii = true;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= 0x80) ascii = false;
      else if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') quote = true;
    }
    if (!quote) {
      put(text, ascii);
      return;
    }
    QString quoted;
    quoted.reserve(text.size() + 8);
    quoted += u'"';
    for (const QChar c : text) {
      if (c == u'"') quoted += u'"';
      quoted += c;
    }
    quoted += u'"';
    put(quoted, ascii);
  }

  // The same for UTF-8 text: plain ASCII, and any text written as UTF-8, goes into the
  // buffer as it is.
  void field(std::string_view utf8, bool first) {
    bool quote = false, ascii = true;
    for (const char c : utf8) {
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
      else if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
    }
    if (quote) {
      field(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), first);
      return;
    }
    if (!first) buffer_.append(',');
    if (ascii || encoding_ == CsvEncoding::Utf8) {
      buffer_.append(utf8.data(), qsizetype(utf8.size()));
      return;
    }
    // Columns such as the status text repeat a few values over millions of rows: each is
    // converted once.
    auto it = converted_.find(utf8);
    if (it == converted_.end()) {
      if (converted_.size() >= kConvertedMax) converted_.clear();
      const QByteArray bytes = cp932::encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
      it = converted_.emplace(std::string(utf8), std::string(bytes.constData(), std::size_t(bytes.size()))).first;
    }
    buffer_.append(it->second.data(), qsizetype(it->second.size()));
  }

  void endLine() {
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kFlushAt) flush();
  }

  void flush() {
    if (buffer_.isEmpty()) return;
    const qint64 n = device_.write(buffer_);
    if (n != buffer_.size()) throw WriteFailed();
    buffer_.clear();
  }

 private:
  void put(const QString& text, bool ascii) {
    if (text.isEmpty()) return;
    if (encoding_ == CsvEncoding::Utf8 || ascii) {
      const qsizetype at = buffer_.size();
      buffer_.resize(at + utf8_.requiredSpace(text.size()));
      char* end = utf8_.appendToBuffer(buffer_.data() + at, text);
      buffer_.resize(end - buffer_.constData());
    } else {
      buffer_.append(cp932::encode(text));
    }
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::size_t kConvertedMax = 4096;

  QIODevice& device_;
  CsvEncoding encoding_;
  QStringEncoder utf8_;
  QByteArray buffer_;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> converted_;
};

QString deviceError(const QIODevice& device) {
  const QString why = device.errorString();
  return QStringLiteral("CSVを書き込めません。") +
         (why.isEmpty() || why == QLatin1String("Unknown error") ? QString() : QStringLiteral("(") + why + u')');
}

}  // namespace

// What the writing loop reads: the field count and names, and rows from the first on.
class CsvWriter::Rows {
 public:
  virtual ~Rows() = default;
  virtual int fieldCount() = 0;
  virtual QString fieldName(int i) = 0;
  virtual qint64 known() = 0;
  virtual void first() = 0;
  virtual bool atEnd() = 0;
  virtual QString text(int i) = 0;
  virtual void next() = 0;
  virtual void put(LineSink& sink, int i, bool first) { sink.field(text(i), first); }
};

namespace {

class StreamRows : public CsvWriter::Rows {
 public:
  explicit StreamRows(db::TextRows& rows) : rows_(rows) {}
  int fieldCount() override { return rows_.fieldCount(); }
  QString fieldName(int i) override { return rows_.fieldName(i); }
  qint64 known() override { return rows_.known(); }
  void first() override { onRow_ = rows_.next(); }
  bool atEnd() override { return !onRow_; }
  QString text(int i) override {
    const std::string_view t = rows_.text(i);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
  }
  void next() override { onRow_ = rows_.next(); }
  void put(LineSink& sink, int i, bool first) override { sink.field(rows_.text(i), first); }

 private:
  db::TextRows& rows_;
  bool onRow_ = false;
};

class ModelRows : public CsvWriter::Rows {
 public:
  explicit ModelRows(const QAbstractItemModel& m) : m_(m) {}
  int fieldCount() override { return m_.columnCount(); }
  QString fieldName(int i) override { return m_.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(); }
  qint64 known() override { return m_.rowCount(); }
  void first() override { row_ = 0; }
  bool atEnd() override { return row_ >= m_.rowCount(); }
  QString text(int i) override { return m_.data(m_.index(row_, i), Qt::DisplayRole).toString(); }
  void next() override { ++row_; }

 private:
  const QAbstractItemModel& m_;
  int row_ = 0;
};

}  // namespace

CsvWriter::CsvWriter(CsvOptions options) : options_(std::move(options)) {}

CsvEnd CsvWriter::write(db::RecordSet& rs, QIODevice& device) {
  CsvObserver quiet;
  return write(rs, device, quiet);
}

CsvEnd CsvWriter::write(db::RecordSet& rs, QIODevice& device, CsvObserver& observer) {
  std::unique_ptr<db::TextRows> rows;
  try {
    rows = rs.textRows(options_.columns);  // only the written fields, in written order
  } catch (const db::DbError& e) {
    rows_ = 0;
    error_ = e.text();
    return CsvEnd::Failed;
  }
  StreamRows stream(*rows);
  return writeRows(stream, {}, device, observer);
}

CsvEnd CsvWriter::write(db::TextRows& rows, QIODevice& device, CsvObserver& observer) {
  StreamRows stream(rows);
  return writeRows(stream, options_.columns, device, observer);
}

CsvEnd CsvWriter::write(const QAbstractItemModel& model, QIODevice& device, CsvObserver& observer) {
  ModelRows rows(model);
  return writeRows(rows, options_.columns, device, observer);
}

CsvEnd CsvWriter::writeRows(Rows& rs, QList<int> columns, QIODevice& device, CsvObserver& observer) {
  rows_ = 0;
  error_.clear();
  if (!device.isOpen() || !device.isWritable()) {
    error_ = QStringLiteral("CSVの出力先が書き込み用に開かれていません。");
    return CsvEnd::Failed;
  }
  if (columns.isEmpty())
    for (int i = 0; i < rs.fieldCount(); ++i) columns << i;
  for (int c : columns)
    if (c < 0 || c >= rs.fieldCount()) {
      error_ = QStringLiteral("列番号 %1 はこの結果にありません。").arg(c);
      return CsvEnd::Failed;
    }
  if (!options_.headings.isEmpty() && options_.headings.size() != columns.size()) {
    error_ = QStringLiteral("見出しの数が列の数と合いません。");
    return CsvEnd::Failed;
  }
  // Without the converter the bytes would be UTF-8 in a file taken for the code page.
  if (options_.encoding == CsvEncoding::Cp932 && !cp932::available()) {
    error_ = QStringLiteral("Shift_JIS(CP932)への変換ができません。システムに変換表(iconv の CP932)がありません。");
    return CsvEnd::Failed;
  }

  LineSink sink(device, options_.encoding);
  CsvEnd end = CsvEnd::Completed;
  try {
    if (options_.heading) {
      for (qsizetype i = 0; i < columns.size(); ++i)
        sink.field(options_.headings.isEmpty() ? rs.fieldName(columns[i]) : options_.headings[i], i == 0);
      sink.endLine();
    }
    QElapsedTimer clock;
    clock.start();
    observer.setProgress(0, rs.known());
    for (rs.first(); !rs.atEnd();) {
      for (qsizetype i = 0; i < columns.size(); ++i) rs.put(sink, columns[i], i == 0);
      sink.endLine();
      ++rows_;
      rs.next();
      if (clock.elapsed() >= kEventInterval) {
        clock.restart();
        observer.setProgress(rows_, rs.known());
        observer.letEventsRun();
      }
      if (!rs.atEnd() && observer.stopRequested()) {
        sink.flush();  // what was written stays in the file whatever the answer
        if (ShowMsg(QStringLiteral("確認"), QStringLiteral("出力を中止しますか？"), ui::MsgAskYesNo) == ui::ButtonYes) {
          end = CsvEnd::Stopped;
          break;
        }
        observer.stopDeclined();
        clock.restart();
      }
    }
    sink.flush();
  } catch (const WriteFailed&) {
    error_ = deviceError(device);
    return CsvEnd::Failed;
  } catch (const db::DbError& e) {
    error_ = e.text();
    return CsvEnd::Failed;
  }
  // A file device may still hold bytes of its own; a full disk shows only now.
  if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush()) {
    error_ = deviceError(device);
    return CsvEnd::Failed;
  }
  observer.setProgress(rows_, rs.known());
  return end;
}
