#include "convlog/file_convert.h"

#include "logformats/line_reader.h"

#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace convlog {
namespace {

constexpr std::size_t kFlushAt = 1 << 20;
// Lines held while their addresses are looked up together.
constexpr std::size_t kBatchLines = 50000;
constexpr std::size_t kBatchBytes = 8 << 20;

// Converted lines gathered and written to the device in large pieces.
class Output {
 public:
  explicit Output(QIODevice& device) : device_(device) {}
  std::string& buffer() { return buf_; }
  bool flushIfFull() { return buf_.size() < kFlushAt || flush(); }
  bool flush() {
    if (!buf_.empty() && device_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size())) return false;
    buf_.clear();
    return true;
  }
  std::string error() const { return device_.errorString().toStdString(); }

 private:
  QIODevice& device_;
  std::string buf_;
};

}  // namespace

FileConverter::FileConverter(const Options& o, NameLookup* lookup, ErrorSink errors, std::string localZone)
    : o_(o), lookup_(lookup), errors_(std::move(errors)), localZone_(std::move(localZone)) {}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

FileReport FileConverter::convert(const std::string& input, const std::string& output) {
  const QFileInfo in(QString::fromStdString(input));
  auto fail = [&](const std::string& text) {
    errors_(text);
    FileReport rep;
    rep.failed = true;
    return rep;
  };
  if (!in.exists()) return fail(input + ": no such file");
  if (in.isDir()) return fail(input + ": is a folder, not a log file");
  // Names can differ and still lead to the input: a link to its folder, a hard link.
  if (QFileInfo(QString::fromStdString(output)).absoluteFilePath() == in.absoluteFilePath() ||
      sameFile(input, output))
    return fail(input + ": the output would replace the input; name another folder with -o");

  auto file = std::make_unique<QFile>(in.filePath());
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(input + ": cannot be read (" + file->errorString().toStdString() + ")");
  QSaveFile out(QString::fromStdString(output));
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return fail(output + ": cannot be written (" + out.errorString().toStdString() + ")");
  FileReport rep = convert(std::move(file), input, out, output);
  if (rep.failed || rep.requests == 0) {
    // A file that yields no request leaves no file behind (nor replaces an older one).
    out.cancelWriting();
    rep.noOutput = !rep.failed;
    return rep;
  }
  if (!out.commit()) {
    const std::string err = out.errorString().toStdString();
    out.cancelWriting();
    return fail(output + ": cannot be written (" + err + ")");
  }
  return rep;
}

FileReport FileConverter::convert(std::unique_ptr<QIODevice> device, const std::string& input,
                                  QIODevice& output, const std::string& outputName) {
  FileReport rep;
  auto fail = [&](const std::string& text) {
    errors_(text);
    rep.failed = true;
    return rep;
  };
  logformats::LineReader reader;
  if (!reader.open(std::move(device), maxLine_))
    return fail(input + ": cannot be read (" + reader.errorText().toStdString() + ")");
  Output out(output);

  LineConverter conv(o_, localZone_);
  LineConverter scan(o_, localZone_);
  std::string reason;
  auto bad = [&](std::int64_t lineNo, const std::string& why) {
    ++rep.bad;
    errors_(input + ":" + std::to_string(lineNo) + ": " + why);
  };
  auto count = [&](LineConverter::Outcome outcome, std::int64_t lineNo) {
    if (outcome == LineConverter::Written) ++rep.requests;
    if (outcome == LineConverter::Written || outcome == LineConverter::Copied) ++rep.written;
    if (outcome == LineConverter::Bad) bad(lineNo, reason);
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
      count(conv.convert(line, &names, out.buffer(), reason), numbers[i]);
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
        bad(reader.lineNumber(), "line longer than " + std::to_string(maxLine_) + " bytes");
        continue;
      }
      if (!lookup_) {
        count(conv.convert(line, nullptr, out.buffer(), reason), reader.lineNumber());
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
    return fail(input + ":" + std::to_string(e.lineNo) + ": cannot be read further (" + e.text.toStdString() + ")");
  } catch (const std::string& writeError) {
    return fail(outputName + ": cannot be written (" + writeError + ")");
  }
  if (!out.flush()) return fail(outputName + ": cannot be written (" + out.error() + ")");
  return rep;
}

}  // namespace convlog
