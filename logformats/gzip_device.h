#pragma once
// Reads a gzip-compressed file as the text it holds, inflating as it streams: no
// temporary copy, and memory of one input block. Files of several gzip members (as
// written by appending) read as one text; zero bytes after the last member are padding,
// as gzip takes them. A file that ends before its last member does
// fails its read with "truncated" in the error text; the text before the damage has been
// handed out by then.

#include <QIODevice>
#include <memory>

namespace logformats {

class GzipReadDevice : public QIODevice {
 public:
  // Takes over `source`, open for reading, positioned at the gzip header.
  explicit GzipReadDevice(std::unique_ptr<QIODevice> source);
  ~GzipReadDevice() override;

  bool isSequential() const override { return true; }
  void close() override;
  // Compressed bytes read so far, and the compressed size: for progress.
  qint64 sourcePosition() const;
  qint64 sourceSize() const;

  // Whether the device's next bytes are a gzip header (it is not moved).
  static bool looksCompressed(QIODevice& device);

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct State;
  std::unique_ptr<QIODevice> source_;
  std::unique_ptr<State> state_;
};

}  // namespace logformats
