#include "convlog/file_convert.h"

#include "logformats/line_reader.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace convlog {
namespace {

constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::size_t kMaxLine = 1 << 20;
// Lines held while their addresses are looked up together.
constexpr std::size_t kBatchLines = 50000;
constexpr std::size_t kBatchBytes = 8 << 20;

// Output written beside its final name, renamed over it only by commit().
class Output {
 public:
  Output(const std::string& path) : file_(QString::fromStdString(path)) {}
  bool open() {
    file_.setDirectWriteFallback(false);
    buf_.reserve(kFlushAt + 4096);
    return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  std::string& buffer() { return buf_; }
  bool flushIfFull() { return buf_.size() < kFlushAt || flush(); }
  bool flush() {
    if (!buf_.empty() && file_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size())) return false;
    buf_.clear();
    return true;
  }
  bool commit() { return flush() && file_.commit(); }
  void cancel() { file_.cancelWriting(); }
  std::string error() const { return file_.errorString().toStdString(); }

 private:
  QSaveFile file_;
  std::string buf_;
};

}  // namespace

FileConverter::FileConverter(const Options& o, NameLookup* lookup, ErrorSink errors, std::string localZone)
    : o_(o), lookup_(lookup), errors_(std::move(errors)), localZone_(std::move(localZone)) {}

FileReport FileConverter::convert(const std::string& input, const std::string& output) {
  FileReport rep;
  const QFileInfo in(QString::fromStdString(input));
  auto fail = [&](const std::string& text) {
    errors_(text);
    rep.failed = true;
    return rep;
  };
  if (!in.exists()) return fail(input + ": no such file");
  if (in.isDir()) return fail(input + ": is a folder, not a log file");
  if (QFileInfo(QString::fromStdString(output)).absoluteFilePath() == in.absoluteFilePath())
    return fail(input + ": the output would replace the input; name another folder with -o");

  logformats::LineReader reader;
  if (!reader.open(in.filePath(), kMaxLine)) return fail(input + ": cannot be read");
  Output out(output);
  if (!out.open()) return fail(output + ": cannot be written (" + out.error() + ")");

  LineConverter conv(o_, localZone_);
  LineConverter scan(o_, localZone_);
  std::string reason;
  auto bad = [&](std::int64_t lineNo, const std::string& why) {
    ++rep.bad;
    errors_(input + ":" + std::to_string(lineNo) + ": " + why);
  };

  // Lines of one batch, kept while their addresses are looked up.
  std::string held;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::vector<std::int64_t> numbers;
  std::vector<std::string> addresses;
  NameMap names;
  auto writeBatch = [&]() -> bool {
    names.clear();
    lookup_->resolve(addresses, names);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const std::string_view line(held.data() + spans[i].first, spans[i].second);
      const auto outcome = conv.convert(line, &names, out.buffer(), reason);
      if (outcome == LineConverter::Written) ++rep.written;
      if (outcome == LineConverter::Bad) bad(numbers[i], reason);
      if (!out.flushIfFull()) return false;
    }
    held.clear();
    spans.clear();
    numbers.clear();
    addresses.clear();
    return true;
  };

  try {
    std::string_view line;
    for (;;) {
      const auto st = reader.next(line);
      if (st == logformats::LineReader::End) break;
      if (st == logformats::LineReader::TooLong) {
        bad(reader.lineNumber(), "line longer than " + std::to_string(kMaxLine) + " bytes");
        continue;
      }
      if (!lookup_) {
        const auto outcome = conv.convert(line, nullptr, out.buffer(), reason);
        if (outcome == LineConverter::Written) ++rep.written;
        if (outcome == LineConverter::Bad) bad(reader.lineNumber(), reason);
        if (!out.flushIfFull()) throw out.error();
        continue;
      }
      const std::string_view client = scan.clientOf(line);
      if (!client.empty()) addresses.emplace_back(client);
      spans.emplace_back(held.size(), line.size());
      numbers.push_back(reader.lineNumber());
      held.append(line);
      if ((spans.size() >= kBatchLines || held.size() >= kBatchBytes) && !writeBatch()) throw out.error();
    }
    if (lookup_ && !writeBatch()) throw out.error();
  } catch (const logformats::LineReader::ReadError& e) {
    out.cancel();
    return fail(input + ":" + std::to_string(e.lineNo) + ": cannot be read further (" + e.text.toStdString() + ")");
  } catch (const std::string& writeError) {
    out.cancel();
    return fail(output + ": cannot be written (" + writeError + ")");
  }
  if (!out.commit()) {
    const std::string err = out.error();
    out.cancel();
    return fail(output + ": cannot be written (" + err + ")");
  }
  return rep;
}

}  // namespace convlog
