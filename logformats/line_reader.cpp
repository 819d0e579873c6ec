#include "logformats/line_reader.h"

#include "logformats/gzip_device.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace logformats {

bool LineReader::open(const QString& path, std::size_t maxLine) {
  close();
  maxLine_ = maxLine;
  const QFileInfo info(path);
  if (info.isDir()) {
    error_ = QStringLiteral("フォルダはファイルとして開けません。");
    return false;
  }
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    error_ = !info.exists() ? QStringLiteral("ファイルが見つかりません。")
                            : QStringLiteral("ファイルを読み込めません（") + file->errorString() +
                                  QStringLiteral("）。");
    return false;
  }
  return open(std::move(file), maxLine);
}

void LineReader::Block::resize(std::size_t n) {
  if (n > capacity_) {
    std::unique_ptr<char[]> grown(new char[n]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = n;
  }
  size_ = n;
}

bool LineReader::open(std::unique_ptr<QIODevice> device, std::size_t maxLine) {
  close();
  maxLine_ = maxLine;
  if (!device) {
    error_ = QStringLiteral("ファイルが見つかりません。");
    return false;
  }
  if (!device->isOpen() && !device->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    error_ = QStringLiteral("ファイルを読み込めません（") + device->errorString() + QStringLiteral("）。");
    return false;
  }
  if (GzipReadDevice::looksCompressed(*device)) {
    auto gzip = std::make_unique<GzipReadDevice>(std::move(device));
    gzip_ = gzip.get();
    device = std::move(gzip);
  }
  device_ = std::move(device);
  size_ = gzip_ ? gzip_->sourceSize() : device_->size();
  // A small file gets a block of its own size (it grows for a longer line, as any block
  // does): checking a short file costs no megabyte of zeros.
  std::size_t block = std::min(kBlock, maxLine_ + 2);
  if (!gzip_ && !device_->isSequential() && size_ >= 0)
    block = std::min(block, std::max<std::size_t>(std::size_t(size_) + 2, 4096));
  buf_.resize(block);
  return true;
}

std::int64_t LineReader::progress() const {
  return gzip_ ? gzip_->sourcePosition() : position();
}

void LineReader::close() {
  gzip_ = nullptr;
  device_.reset();
  pos_ = end_ = nl_ = 0;
  nlValid_ = eof_ = skipLf_ = false;
  fileOffset_ = size_ = lineNo_ = 0;
  error_.clear();
}

bool LineReader::fill() {
  if (eof_) return false;
  // Keep the unread tail at the front of the block.
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    fileOffset_ += std::int64_t(pos_);
    end_ -= pos_;
    if (nlValid_) nl_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buf_.size()) {
    if (buf_.size() >= maxLine_ + 2) return true;  // full: the caller sees a too-long line
    buf_.resize(std::min(buf_.size() * 2, maxLine_ + 2));
  }
  const qint64 got = device_->read(buf_.data() + end_, qint64(buf_.size() - end_));
  if (got < 0)
    throw ReadError{QStringLiteral("ファイルを読み込めません（") + device_->errorString() + QStringLiteral("）。"),
                    lineNo_ + 1};
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += std::size_t(got);
  return true;
}

LineReader::Status LineReader::next(std::string_view& line) {
  for (;;) {
    if (skipLf_) {
      if (pos_ == end_ && !fill()) return End;
      if (pos_ < end_ && buf_[pos_] == '\n') ++pos_;
      skipLf_ = false;
      nlValid_ = false;
    }
    const char* base = buf_.data();
    if (!nlValid_ || nl_ < pos_) {
      const void* p = std::memchr(base + pos_, '\n', end_ - pos_);
      nl_ = p ? std::size_t(static_cast<const char*>(p) - base) : end_;
      nlValid_ = true;
    }
    const void* cr = std::memchr(base + pos_, '\r', nl_ - pos_);
    std::size_t stop = cr ? std::size_t(static_cast<const char*>(cr) - base) : nl_;
    if (stop < end_) {
      line = std::string_view(base + pos_, stop - pos_);
      ++lineNo_;
      if (base[stop] == '\r') {
        if (stop + 1 < end_) {
          pos_ = stop + (base[stop + 1] == '\n' ? 2 : 1);
        } else {
          pos_ = stop + 1;
          skipLf_ = true;  // a LF may start the next block
        }
      } else {
        pos_ = stop + 1;
      }
      return Line;
    }
    // No line break in the block.
    if (end_ - pos_ >= maxLine_) {
      // Skip the rest of this line without keeping it.
      ++lineNo_;
      for (;;) {
        pos_ = end_;
        nlValid_ = false;
        if (!fill()) break;
        const char* b = buf_.data();
        const char* n = static_cast<const char*>(std::memchr(b, '\n', end_));
        const char* r = static_cast<const char*>(std::memchr(b, '\r', n ? std::size_t(n - b) : end_));
        const char* s = r ? r : n;
        if (s) {
          pos_ = std::size_t(s - b) + 1;
          if (*s == '\r') {
            if (pos_ < end_) {
              if (b[pos_] == '\n') ++pos_;
            } else {
              skipLf_ = true;
            }
          }
          break;
        }
      }
      nlValid_ = false;
      line = std::string_view();
      return TooLong;
    }
    if (!fill()) {
      if (pos_ == end_) return End;
      line = std::string_view(buf_.data() + pos_, end_ - pos_);
      ++lineNo_;
      pos_ = end_;
      nlValid_ = false;
      return Line;
    }
    nlValid_ = false;
  }
}

}  // namespace logformats
