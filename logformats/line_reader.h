#pragma once
// Reads a file line by line in large blocks; a gzip-compressed file is inflated as it
// is read. A line is handed out as a view into the
// block, without its line break (CR LF, LF or CR), and stays valid until the next call.
// Memory stays at one block however large the file is; a line longer than the limit is
// reported as such and skipped, so a file without line breaks cannot exhaust memory.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace logformats {

class GzipReadDevice;

class LineReader {
 public:
  enum Status { Line, TooLong, End };
  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr std::size_t kMaxLine = 16 << 20;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file; false with errorText() set when it cannot be opened.
  bool open(const QString& path, std::size_t maxLine = kMaxLine);
  // Reads from `device` instead, opening it for reading unless it is open already.
  bool open(std::unique_ptr<QIODevice> device, std::size_t maxLine = kMaxLine);
  void close();
  // The next line. Throws ReadError when the file cannot be read further; the next call
  // tries to read again from where it failed.
  Status next(std::string_view& line);
  std::int64_t lineNumber() const { return lineNo_; }  // 1-based number of the last line
  std::int64_t position() const { return fileOffset_ + std::int64_t(pos_); }  // bytes consumed
  // The file's size, and how much of it has been read: for progress. For a compressed
  // file both count compressed bytes.
  std::int64_t size() const { return size_; }
  std::int64_t progress() const;
  QString errorText() const { return error_; }

  struct ReadError {
    QString text;
    std::int64_t lineNo = 0;  // the line that could not be read
  };

 private:
  bool fill();  // reads more after the kept tail; false at the end of the file

  std::unique_ptr<QIODevice> device_;
  GzipReadDevice* gzip_ = nullptr;  // device_ when the file is compressed
  // The block: bytes are written by reads before they are looked at, so it is never
  // filled with zeros first.
  class Block {
   public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const { return bytes_[i]; }
    // Keeps the first min(size(), n) bytes.
    void resize(std::size_t n);

   private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
  };
  Block buf_;
  std::size_t pos_ = 0, end_ = 0;
  std::size_t nl_ = 0;  // cached position of the next '\n' at or after pos_ (end_ if none)
  bool nlValid_ = false;
  bool eof_ = false;
  bool skipLf_ = false;  // the last line ended in CR at the end of a block
  std::size_t maxLine_ = kMaxLine;
  std::int64_t fileOffset_ = 0, size_ = 0, lineNo_ = 0;
  QString error_;
};

}  // namespace logformats
