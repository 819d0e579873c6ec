#include "analyzer/store/line_pump.h"

#include "common/cp932.h"

namespace store {

LinePump::LinePump(logformats::LineReader& reader, LineDecoder& decoder) : reader_(reader), decoder_(decoder) {
  worker_ = std::thread([this] { run(); });
}

LinePump::~LinePump() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool LinePump::takeNextBatch() {
  std::unique_lock lock(mutex_);
  if (current_) {
    // Done with this batch: give it back.
    inFlight_ -= current_->bytes.size();
    head_ = (head_ + 1) % kSlots;
    --count_;
    current_ = nullptr;
    changed_.notify_all();
  }
  if (retryAsked_) {
    retryAsked_ = false;
    retry_ = true;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return count_ > 0; });
  current_ = &slots_[head_];
  index_ = 0;
  position_ = current_->position;
  return !current_->entries.empty();
}

LinePump::Batch* LinePump::freeSlot() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || (count_ < kSlots && (count_ == 0 || inFlight_ < kMaxInFlight)); });
  if (stopping_) return nullptr;
  Batch* b = &slots_[(head_ + count_) % kSlots];
  b->entries.clear();
  b->bytes.clear();
  if (b->bytes.capacity() > 2 * kBatchBytes) b->bytes.shrink_to_fit();
  b->failure = nullptr;
  return b;
}

void LinePump::hand(Batch* b) {
  {
    std::lock_guard lock(mutex_);
    inFlight_ += b->bytes.size();
    ++count_;
  }
  changed_.notify_all();
}

void LinePump::run() {
  LogItem item;
  std::string reason;
  Batch* b = freeSlot();
  int lines = 0;
  int quiet = 0;  // lines read since the last chance to serve events
  while (b) {
    try {
      std::string_view line;
      const logformats::LineReader::Status st = reader_.next(line);
      if (st == logformats::LineReader::End) {
        b->entries.emplace_back().kind = End;
        b->position = reader_.progress();
        hand(b);
        return;
      }
      ++lines;
      if (st == logformats::LineReader::TooLong) {
        Entry& e = b->entries.emplace_back();
        e.kind = TooLong;
        e.lineNo = reader_.lineNumber();
      } else {
        line = trimBlanks(line);
        const LineDecoder::Outcome outcome = line.empty() ? LineDecoder::Drop : decoder_.decode(line, item, reason);
        if (outcome == LineDecoder::Bad) {
          Entry& e = b->entries.emplace_back();
          e.kind = Bad;
          e.lineNo = reader_.lineNumber();
          e.at[0] = std::uint32_t(b->bytes.size());
          e.len[0] = std::uint32_t(reason.size());
          b->bytes.append(reason);
        } else if (outcome == LineDecoder::Take) {
          std::size_t bytes = 0;
          for (const auto& f : item.field) bytes += f.size();
          if (!b->entries.empty() && b->bytes.size() + bytes > kBatchBytes) {
            // This line starts the next batch; the batch handed now ends before it.
            b->position = lastPosition_;
            hand(b);
            if (!(b = freeSlot())) return;
            lines = 1;
          }
          Entry& e = b->entries.emplace_back();
          e.kind = Row;
          e.ascii = cp932::isAscii(line);
          e.utf8 = decoder_.isUtf8(line, e.ascii);
          e.lineNo = reader_.lineNumber();
          for (int k = 0; k < 15; ++k) {
            const std::string_view f = item.field[std::size_t(k)];
            e.at[k] = std::uint32_t(b->bytes.size());
            e.len[k] = std::uint32_t(f.size());
            b->bytes.append(f);
          }
        }
      }
      // Every 256 lines read, kept or not, a chance for the caller to serve events.
      if (++quiet == 256) {
        quiet = 0;
        b->entries.emplace_back().kind = Idle;
      }
      lastPosition_ = reader_.progress();
      if (int(b->entries.size()) >= kBatchEntries || lines >= kBatchLines) {
        b->position = lastPosition_;
        hand(b);
        if (!(b = freeSlot())) return;
        lines = 0;
      }
    } catch (...) {
      // A failed read, or no memory left for the batch.
      Entry& e = b->entries.emplace_back();
      e.kind = Failed;
      e.lineNo = reader_.lineNumber();
      b->failure = std::current_exception();
      b->position = reader_.progress();
      hand(b);
      // Nothing more until the caller has answered: read again, or stop.
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || retry_; });
      if (stopping_) return;
      retry_ = false;
      lock.unlock();
      b = freeSlot();
      lines = 0;
    }
  }
}

}  // namespace store
