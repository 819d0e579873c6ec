#include "analyzer/store/import_run.h"

#include "analyzer/store/guarded_step.h"
#include "analyzer/store/line_reader.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "common/cp932.h"
#include "common/file_checks.h"
#include "common/run_errors.h"
#include "common/text_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using store::StepEnd;
using store::StepError;

constexpr qint64 kEventInterval = 50;  // ms of work between letting events run

QString shortValue(std::string_view bytes) {
  QString v = cp932::decode(bytes);
  if (v.size() > 80) v = v.left(80) + QStringLiteral("…");
  return v;
}

// Where the failing row is, for the run-time error report.
QString rowPlace(const QString& path, std::int64_t lineNo) {
  return path + QStringLiteral(" ") + QString::number(lineNo) + QStringLiteral("行目: ");
}

// Fills the appender with the values of one taken line; on a value that does not
// convert returns the reason. `when` holds the converted 接続日時 until the row is appended.
std::optional<QString> bindRow(db::RowAppender& app, const store::LogItem& item, bool ascii, char (&when)[19]) {
  using namespace store;
  const auto text = [&](int col, std::string_view field, int max) {
    const std::string_view cut = cutBytes(field, max);
    if (ascii || cp932::isAscii(cut))
      app.bindText(col, cut.data(), int(cut.size()));
    else
      app.bindText(col, cp932::decode(cut));
  };
  if (!convertDateTime(item.field[2], item.field[3], when))
    return QStringLiteral("日付・時刻を変換できません（") + shortValue(item.field[2]) + QStringLiteral(" ") +
           shortValue(item.field[3]) + QStringLiteral("）");
  std::int64_t numbers[3];
  static const char* const numberNames[3] = {"作業時間(ﾐﾘ秒)", "受信ﾊﾞｲﾄ", "送信ﾊﾞｲﾄ"};
  for (int k = 0; k < 3; ++k)
    if (!convertNumber(item.field[7 + k], numbers[k]))
      return QString::fromUtf8(numberNames[k]) + QStringLiteral("を数値に変換できません（") +
             shortValue(item.field[7 + k]) + QStringLiteral("）");

  text(ColClient, item.field[0], 255);
  text(ColUser, item.field[1], 255);
  app.bindText(ColTime, when, 19);
  text(ColService, item.field[4], 255);
  text(ColServerName, item.field[5], 255);
  text(ColServerIp, item.field[6], 50);
  app.bindInt64(ColTimeTaken, numbers[0]);
  app.bindInt64(ColBytesIn, numbers[1]);
  app.bindInt64(ColBytesOut, numbers[2]);
  if (const char* label = statusLabel(item.field[10]))
    app.bindText(ColStatus, label, int(std::strlen(label)));
  else
    text(ColStatus, item.field[10], 128);
  text(ColWinStatus, item.field[11], 50);
  text(ColOperation, item.field[12], 255);
  text(ColUrl, item.field[13], 255);
  text(ColParams, item.field[14], 255);
  return std::nullopt;
}

// The open database and its appender, with the transaction kept open across rows.
struct Store {
  std::unique_ptr<db::Database> database;
  std::unique_ptr<db::RowAppender> appender;

  void open(const QString& path) {
    database = db::Database::open(path, db::OpenMode::ReadWrite);
    TuneForBulkWrites(*database);
    appender = database->appender(store::kTable);
    database->beginTransaction();
  }
  // A failed statement may have ended the transaction; start a new one.
  void ensureTransaction() {
    if (database && !database->inTransaction()) database->beginTransaction();
  }
  void commit() {
    if (!database) return;
    if (database->inTransaction()) database->commit();
  }
  void close() {
    appender.reset();
    if (database) {
      commit();
      database->close();
      database.reset();
    }
  }
  ~Store() {
    try {
      close();
    } catch (...) {
    }
  }
};

// Reads and splits the lines of one file on a second thread, a few batches ahead of the
// thread that stores them. Only lines that become rows (and the places where reading
// failed or a line was too long) are passed on, each with its line number. Everything
// that asks or reports stays with the caller: a failed read is handed over as it was
// thrown, and reading goes on only when the caller asks again (Retry).
class LinePump {
 public:
  enum Kind : std::uint8_t { Row, TooLong, Failed, Idle, End };
  struct Entry {
    Kind kind = Row;
    bool ascii = false;
    std::int64_t lineNo = 0;
    std::uint32_t at[15] = {};
    std::uint32_t len[15] = {};
  };

  LinePump(store::LineReader& reader, const store::UrlFilter& filter) : reader_(reader), filter_(filter) {
    worker_ = std::thread([this] { run(); });
  }
  LinePump(const LinePump&) = delete;
  LinePump& operator=(const LinePump&) = delete;
  ~LinePump() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  // The next entry; `Idle` when a stretch of lines gave no rows (time to serve events).
  // Throws what reading threw; the next call then reads again from where it failed.
  const Entry& next(store::LogItem& item) {
    for (;;) {
      if (current_ && index_ < current_->entries.size()) {
        const Entry& e = current_->entries[index_++];
        if (e.kind == Row) {
          const char* base = current_->bytes.data();
          for (int k = 0; k < 15; ++k) item.field[std::size_t(k)] = std::string_view(base + e.at[k], e.len[k]);
        } else if (e.kind == Failed) {
          std::exception_ptr failure = current_->failure;
          retryAsked_ = true;
          std::rethrow_exception(failure);
        }
        return e;
      }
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
      if (current_->entries.empty()) return idle_;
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

  // Waits for a free slot; false when the pump is being stopped.
  Batch* freeSlot() {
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
  void hand(Batch* b) {
    {
      std::lock_guard lock(mutex_);
      inFlight_ += b->bytes.size();
      ++count_;
    }
    changed_.notify_all();
  }

  void run() {
    store::LogItem item;
    Batch* b = freeSlot();
    int lines = 0;
    int quiet = 0;  // lines read since the last chance to serve events
    while (b) {
      try {
        std::string_view line;
        const store::LineReader::Status st = reader_.next(line);
        if (st == store::LineReader::End) {
          b->entries.emplace_back().kind = End;
          b->position = reader_.position();
          hand(b);
          return;
        }
        ++lines;
        if (st == store::LineReader::TooLong) {
          Entry& e = b->entries.emplace_back();
          e.kind = TooLong;
          e.lineNo = reader_.lineNumber();
        } else {
          line = store::trimBlanks(line);
          if (!line.empty() && store::GetWebItem(line, filter_, item)) {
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
        lastPosition_ = reader_.position();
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
        b->position = reader_.position();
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

  store::LineReader& reader_;
  const store::UrlFilter& filter_;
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

RunResult endWith(RunResult r, RunEnd end, const StepError& error = {}) {
  r.end = end;
  if (end == RunEnd::Failed) {
    r.description = error.description;
    r.errorCode = error.code;
  }
  return r;
}

}  // namespace

namespace {

RunResult importlogsRun(Session& session, const QString& dbPath, const QStringList& files, ImportObserver& observer) {
  RunResult result;
  StepError error;
  session.cancelFlag = false;
  ObserverRun restore(observer);

  auto stop = [&](StepEnd e) { return endWith(result, e == StepEnd::GiveUp ? RunEnd::Aborted : RunEnd::Failed, error); };

  StepEnd e = store::guarded([&] { MakeLogDb(dbPath); }, error);
  if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
  Store out;
  e = store::guarded([&] { out.open(dbPath); }, error);
  if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
  if (!out.appender) return endWith(result, RunEnd::Failed, error);  // nowhere to store rows

  observer.begin();
  restore.shown = true;
  observer.setLabel2(QStringLiteral("読込ﾌｧｲﾙ数"));
  session.recordCount = 0;

  // The list follows the filter settings as they are now, even where nobody rebuilt it
  // after they changed.
  GetNotExtList(session);
  const store::UrlFilter filter(session.prefs.notExtFlg, session.notExtList);
  const int n = int(files.size());
  store::LogItem item;
  char when[19];
  store::LineReader reader;
  QElapsedTimer clock;
  clock.start();

  for (int i = 1; i <= n && !session.cancelFlag; ++i) {
    const QString& path = files[i - 1];
    int check = 0;
    e = store::guarded([&] { check = ChkLogFile(path); }, error);
    if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
    if (e == StepEnd::Skipped) check = 14;  // taken as if accepted
    if (check == -1) {
      session.cancelFlag = true;
      break;
    }
    if (check == 0) continue;

    e = store::guarded(
        [&] {
          if (!reader.open(path)) throw StepError{path + QStringLiteral(": ") + reader.errorText(), run_error::FileNotFound};
        },
        error);
    if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
    if (e == StepEnd::Skipped) continue;
    ++result.filesTaken;

    const QString reading = path + QStringLiteral(" 読込中......");
    observer.setLabel1(reading);
    observer.setLabel2(QStringLiteral("読込ﾌｧｲﾙ数　") + FormatCount(i) + QStringLiteral("／") + FormatCount(n));
    observer.setCaption(QStringLiteral("Logﾃﾞｰﾀ読込中.... (") + FormatCount(i) + QStringLiteral("／") + FormatCount(n) +
                        QStringLiteral(")"));
    observer.letEventsRun();
    observer.setProgressRange(0, 100);
    observer.setProgress(0);
    observer.letEventsRun();
    const std::int64_t size = reader.size();

    qint64 j = 0;
    bool stopFile = false;
    // "中止" and the question it leads to; true when the user confirms the stop.
    const auto stopConfirmed = [&] {
      if (observer.stopRequested()) session.cancelFlag = true;
      if (!session.cancelFlag) return false;
      if (ShowMsg(QStringLiteral("読込中止"), QStringLiteral("Log読込を中止しますか？"), 24) == 6) return true;
      observer.stopDeclined();
      session.cancelFlag = false;
      observer.letEventsRun();
      return false;
    };
    std::optional<LinePump> pump(std::in_place, reader, filter);
    bool idle = false;
    for (;;) {
      // Events are served by time, looked at every 256 lines read, so that a stretch of
      // lines that are all filtered out or skipped keeps the window alive too.
      if (idle && clock.elapsed() >= kEventInterval) {
        clock.restart();
        observer.setProgress(size > 0 ? int(double(pump->position()) / double(size) * 100.0) : 100);
        observer.setLabel1(reading + QStringLiteral("(") + QString::number(j) + QStringLiteral(")"));
        observer.letEventsRun();
        if (stopConfirmed()) {
          stopFile = true;
          break;
        }
      }
      const LinePump::Entry* entry = nullptr;
      e = store::guarded([&] { entry = &pump->next(item); }, error);
      if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
      if (e == StepEnd::Skipped || entry->kind == LinePump::End) break;
      idle = entry->kind == LinePump::Idle;
      if (idle) continue;
      if (entry->kind == LinePump::TooLong) {
        e = store::guarded(
            [&] {
              throw StepError{rowPlace(path, entry->lineNo) + QStringLiteral("行が長すぎます（") +
                                  FormatCount(qint64(store::LineReader::kMaxLine)) + QStringLiteral("ﾊﾞｲﾄ超）"),
                              run_error::BadValue};
            },
            error);
        if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
        continue;
      }
      const bool ascii = entry->ascii;
      bool stored = false;
      for (;;) {
        std::optional<StepError> failure;
        if (auto why = bindRow(*out.appender, item, ascii, when)) {
          failure = StepError{rowPlace(path, entry->lineNo) + *why, run_error::BadValue};
        } else {
          try {
            out.appender->append();
            stored = true;
          } catch (...) {
            failure = store::describeCurrentException();
            failure->description = rowPlace(path, entry->lineNo) + failure->description;
          }
        }
        if (!failure) break;
        error = *failure;
        const int answer = RunErrReport(error.description);
        if (answer == ErrRetry) {
          e = store::guarded([&] { out.ensureTransaction(); }, error);
          if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
          continue;
        }
        e = store::answerOf(answer);
        if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
        out.ensureTransaction();
        break;
      }
      if (!stored) continue;
      ++j;
      ++result.rows;
      // "中止" is read after every stored row as well; it only changes while events run.
      if (stopConfirmed()) {
        stopFile = true;
        break;
      }
    }
    if (!stopFile) {
      observer.setProgress(100);
      observer.setLabel1(reading + QStringLiteral("(") + QString::number(j) + QStringLiteral(")"));
    }
    pump.reset();
    reader.close();
    // Rows of a finished or stopped file stay even if a later step fails.
    e = store::guarded([&] { out.commit(); out.ensureTransaction(); }, error);
    if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);
    if (session.cancelFlag) break;
    session.recordCount += j;
  }

  e = store::guarded([&] { out.close(); }, error);
  if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);

  observer.setLabel1(QStringLiteral("....ｲﾝﾃﾞｯｸｽ構築中....しばらくお待ち下さい"));
  observer.letEventsRun();
  e = store::guarded([&] { IndexLogDb(session, dbPath); }, error);
  if (e == StepEnd::GiveUp || e == StepEnd::PassOn) return stop(e);

  return endWith(result, session.cancelFlag ? RunEnd::Stopped : RunEnd::Completed);
}

}  // namespace

RunResult RunCatchingFailure(const std::function<RunResult()>& run) {
  try {
    return run();
  } catch (...) {
    const store::StepError error = store::describeCurrentException();
    RunResult r;
    r.end = RunEnd::Failed;
    r.description = error.description;
    r.errorCode = error.code;
    return r;
  }
}

RunResult ImportLogs(Session& session, const QString& dbPath, const QStringList& files, ImportObserver& observer) {
  return RunCatchingFailure([&] { return importlogsRun(session, dbPath, files, observer); });
}

RunResult GetLogText(Session& session, const QStringList& files, ImportObserver& observer) {
  return ImportLogs(session, session.workDbPath(), files, observer);
}

QString SaveFileStatusText(const QString& saveDbPath, qint64 sizeBytes) {
  QString size;
  if (sizeBytes < 1024 * 1024) {
    size = QString::number(sizeBytes / 1024) + QStringLiteral("K");
  } else {
    const qint64 tenths = (sizeBytes * 10 + 524288) / 1048576;  // megabytes to one decimal, half up
    size = QString::number(tenths / 10);
    if (tenths % 10) size += QStringLiteral(".") + QString::number(tenths % 10);
    size += QStringLiteral("M");
  }
  return QStringLiteral("保存ﾌｧｲﾙ名：") + SplitPath(saveDbPath, 1) + QStringLiteral("（") + size +
         QStringLiteral("ﾊﾞｲﾄ）");
}

QString RecordCountStatusText(const Session& session) {
  return PeriodLabel(session.periodFirst, session.periodLast) + QStringLiteral("総ﾚｺｰﾄﾞ数 ") +
         FormatCount(session.recordCount) + QStringLiteral("件");
}

QString OpenErrorText(const QString& description, int errorCode) {
  return description + QStringLiteral("(ｴﾗｰｺｰﾄﾞ") + QString::number(errorCode) + QStringLiteral(")");
}

QString DefaultSaveDbPath(const Session& session, const QString& firstFile, const QString& ext) {
  QString name = SplitPath(firstFile, 1);
  const qsizetype at = name.indexOf(ext, 0, Qt::CaseInsensitive);
  if (at >= 0) name.truncate(at);
  QString folder = session.appDir;
  if (folder.isEmpty() || !CanWriteDir(folder)) folder = QDir::homePath() + QStringLiteral("/");
  return folder + name + QStringLiteral(".mdb");
}

OpenDialogPick TakeOpenDialogResult(const ui::FileDialogResult& result) {
  OpenDialogPick pick;
  if (result.cancelled || result.paths.isEmpty() || result.paths.first().isEmpty()) return pick;
  pick.taken = true;
  pick.fileTypInd = result.filterIndex - 1;
  pick.folder = SplitPath(result.paths.first(), 0);
  if (!pick.folder.endsWith(u'/')) pick.folder += u'/';
  pick.files = result.paths.mid(0, kMaxDialogFiles);
  return pick;
}

bool OpenEndedByRun(Session& session, const RunResult& run, OpenOutcome& out) {
  if (run.end == RunEnd::Aborted) {
    out.kind = OpenOutcome::Aborted;
  } else if (run.end == RunEnd::Failed) {
    out.kind = OpenOutcome::Failed;
    out.description = run.description;
    out.errorCode = run.errorCode;
  } else if (session.cancelFlag) {
    session.cancelFlag = false;
    out.kind = OpenOutcome::Stopped;
  } else {
    return false;
  }
  return true;
}

OpenOutcome LogOpenRun(Session& session, ImportObserver& observer) {
  OpenOutcome out;
  if (session.cmdFiles.isEmpty() || !session.cmdFiles.first().toUpper().contains(QStringLiteral(".LOG"))) return out;
  session.recordCount = 0;
  const RunResult run = GetLogText(session, session.cmdFiles, observer);
  if (OpenEndedByRun(session, run, out)) return out;
  session.curDbPath = session.workDbPath();
  session.saveDbPath = DefaultSaveDbPath(session, session.cmdFiles.first(), QStringLiteral(".log"));
  out.sizeBytes = QFileInfo(session.curDbPath).size();
  session.dataState = 1;
  out.kind = OpenOutcome::Opened;
  out.statusText1 = RecordCountStatusText(session);
  out.statusText2 = SaveFileStatusText(session.saveDbPath, out.sizeBytes);
  return out;
}
