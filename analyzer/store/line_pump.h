#pragma once
// Reads and splits the lines of one file on a second thread, a few batches ahead of the
// thread that stores them. Only lines that become rows (and the places where reading
// failed or a line was too long) are passed on, each with its line number. Everything
// that asks or reports stays with the caller: a failed read is handed over as it was
// thrown, and reading goes on only when the caller asks again (Retry).

#include "logformats/line_reader.h"
#include "analyzer/store/line_decoder.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace store {

class LinePump {
 public:
  enum Kind : std::uint8_t { Row, TooLong, Bad, Failed, Idle, End };
  struct Entry {
    Kind kind = Row;
    bool ascii = false;
    bool utf8 = false;  // not ASCII, and read as UTF-8
    std::int64_t lineNo = 0;
    std::uint32_t at[15] = {};
    std::uint32_t len[15] = {};
  };

  // `decoder` is used on the reading thread only, until the pump is destroyed.
  LinePump(logformats::LineReader& reader, LineDecoder& decoder);
  LinePump(const LinePump&) = delete;
  LinePump& operator=(const LinePump&) = delete;
  ~LinePump();

  // The next entry; `Idle` when a stretch of lines gave no rows (time to serve events).
  // Throws what reading threw; the next call then reads again from where it failed.
  // Kept here so that the storing loop's call for each row is inlined.
  const Entry& next(LogItem& item) {
    for (;;) {
      if (current_ && index_ < current_->entries.size()) {
        const Entry& e = current_->entries[index_++];
        if (e.kind == Row) {
          const char* base = current_->bytes.data();
          for (int k = 0; k < 15; ++k) item.field[std::size_t(k)] = std::string_view(base + e.at[k], e.len[k]);
        } else if (e.kind == Bad) {
          // The reason why the line is no request.
          item.field[0] = std::string_view(current_->bytes.data() + e.at[0], e.len[0]);
        } else if (e.kind == Failed) {
          std::exception_ptr failure = current_->failure;
          retryAsked_ = true;
          std::rethrow_exception(failure);
        }
        return e;
      }
      if (!takeNextBatch()) return idle_;
    }
  }
  // Bytes of the file consumed up to the last batch handed out.
  std::int64_t position() const { return position_; }

 private:
  static constexpr int kSlots = 4;
  static constexpr std::size_t kBatchBytes = 192 << 10;  // field bytes of one batch
  static constexpr std::size_t kMaxInFlight = 1 << 20;   // unless a single line is larger
  static constexpr int kBatchEntries = 2048;
  static constexpr int kBatchLines = 4096;  // lines read, kept or not

  struct Batch {
    std::vector<Entry> entries;
    std::string bytes;
    std::int64_t position = 0;
    std::exception_ptr failure;
  };

  // Gives the current batch back (and the word to read again after a failure), waits
  // for the next one; false when it holds no entries.
  bool takeNextBatch();
  // Waits for a free slot; null when the pump is being stopped.
  Batch* freeSlot();
  void hand(Batch* b);
  void run();

  logformats::LineReader& reader_;
  LineDecoder& decoder_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch slots_[kSlots];
  int head_ = 0, count_ = 0;
  std::size_t inFlight_ = 0;
  bool stopping_ = false, retry_ = false;
  std::int64_t lastPosition_ = 0;  // worker only
  // Caller only:
  Batch* current_ = nullptr;
  std::size_t index_ = 0;
  bool retryAsked_ = false;
  std::int64_t position_ = 0;
  Entry idle_{Idle};
};

}  // namespace store
