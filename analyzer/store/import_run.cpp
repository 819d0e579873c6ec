#include "analyzer/store/import_run.h"

#include "analyzer/store/line_pump.h"
#include "logformats/line_reader.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/row_binding.h"
#include "common/file_checks.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "common/user_folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace {

using store::GuardedRun;
using store::LinePump;
using store::StepError;

constexpr qint64 kEventInterval = 50;  // ms of work between letting events run

// Where the failing row is, for the run-time error report.
QString rowPlace(const QString& path, std::int64_t lineNo) {
  return path + QStringLiteral(" ") + QString::number(lineNo) + QStringLiteral("行目: ");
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

void importLogs(GuardedRun& run, Session& session, const QString& dbPath, const QStringList& files,
                ImportObserver& observer, const LogOpener& openLog) {
  RunResult& result = run.result();
  run.guard([&] { MakeLogDb(dbPath); });
  Store out;
  run.guard([&] { out.open(dbPath); });
  if (!out.appender) run.passOn();  // nowhere to store rows

  run.beginProgress();
  session.recordCount = 0;

  // The list follows the filter settings as they are now, even where nobody rebuilt it
  // after they changed.
  GetNotExtList(session);
  const store::UrlFilter filter(session.prefs.notExtFlg, session.notExtList);
  const QTimeZone zone = store::AnalyzerZone(session.prefs.timeZone);
  const int n = int(files.size());
  store::LogItem item;
  char when[19];
  logformats::LineReader reader;
  QElapsedTimer clock;
  clock.start();

  for (int i = 1; i <= n && !session.cancelFlag; ++i) {
    const QString& path = files[i - 1];
    int check = 0;
    logformats::LogKind kind = logformats::LogKind::Iis;
    if (!run.guard([&] { check = ChkLogFile(path, &kind); })) {
      // A file that cannot even be opened is left here: opening it again to read it would
      // only fail the same way and report it a second time.
      if (run.lastFailure().code == run_error::FileNotFound) continue;
      check = 14;  // taken as if accepted
    }
    if (check == -1) {
      session.cancelFlag = true;
      break;
    }
    if (check == 0) continue;

    const bool opened = run.guard([&] {
      if (!(openLog ? reader.open(openLog(path)) : reader.open(path)))
        throw StepError{path + QStringLiteral(": ") + reader.errorText(), run_error::FileNotFound};
    });
    if (!opened) continue;
    ++result.filesTaken;

    const QString reading = GuardedRun::readingText(path);
    run.showFile(path, i, n);
    observer.setProgressRange(0, 100);
    observer.setProgress(0);
    observer.letEventsRun();
    const std::int64_t size = reader.size();

    qint64 j = 0;
    bool stopFile = false;
    store::LineDecoder decoder(kind, filter, zone);
    std::optional<LinePump> pump(std::in_place, reader, decoder);
    bool idle = false;
    // A line that cannot become a row: skipped, after the run-time error report unless the
    // observer reports such lines itself. True when the user asked to try the line again.
    const auto lineFailed = [&](const StepError& failure) {
      if (!observer.skipLine(path, failure)) {
        if (run.retryAfter(failure)) return true;
      }
      ++result.linesSkipped;
      return false;
    };
    for (;;) {
      // Events are served by time, looked at every 256 lines read, so that a stretch of
      // lines that are all filtered out or skipped keeps the window alive too.
      if (idle && clock.elapsed() >= kEventInterval) {
        clock.restart();
        observer.setProgress(size > 0 ? int(double(pump->position()) / double(size) * 100.0) : 100);
        observer.setLabel1(reading + QStringLiteral("(") + QString::number(j) + QStringLiteral(")"));
        observer.letEventsRun();
        if (run.stopConfirmed()) {
          stopFile = true;
          break;
        }
      }
      const LinePump::Entry* entry = nullptr;
      const bool read = run.guard([&] {
        try {
          entry = &pump->next(item);
        } catch (const logformats::LineReader::ReadError& e) {
          throw StepError{e.text, run_error::ReadFailed, rowPlace(path, e.lineNo)};
        }
      });
      if (!read) {
        // Given up part way (a compressed file cut short, say): the rows before stay.
        ++result.filesPartial;
        break;
      }
      if (entry->kind == LinePump::End) break;
      idle = entry->kind == LinePump::Idle;
      if (idle) continue;
      if (entry->kind == LinePump::Bad || entry->kind == LinePump::TooLong) {
        const QString why =
            entry->kind == LinePump::Bad
                ? QStringLiteral("ﾛｸﾞ行として読めません（") + QString::fromStdString(std::string(item.field[0])) +
                      QStringLiteral("）")
                : QStringLiteral("行が長すぎます（") + FormatCount(qint64(logformats::LineReader::kMaxLine)) +
                      QStringLiteral("ﾊﾞｲﾄ超）");
        // Trying such a line again finds it as it was: Retry only asks again.
        while (lineFailed(StepError{why, run_error::BadValue, rowPlace(path, entry->lineNo)})) {
        }
        continue;
      }
      const bool ascii = entry->ascii, utf8 = entry->utf8;
      bool stored = false;
      for (;;) {
        std::optional<StepError> failure;
        if (auto why = store::bindRow(*out.appender, item, ascii, utf8, when, &result.valuesCut)) {
          // A value of the line that does not convert: the line is at fault, not the store.
          if (lineFailed(StepError{*why, run_error::BadValue, rowPlace(path, entry->lineNo)})) continue;
          break;
        } else {
          try {
            out.appender->append();
            stored = true;
          } catch (...) {
            failure = store::describeCurrentException();
            failure->place = rowPlace(path, entry->lineNo);
          }
        }
        if (!failure) break;
        if (run.retryAfter(*failure)) {
          run.guard([&] { out.ensureTransaction(); });
          continue;
        }
        out.ensureTransaction();
        break;
      }
      if (!stored) continue;
      ++j;
      ++result.rows;
      // "中止" is read after every stored row as well; it only changes while events run.
      if (run.stopConfirmed()) {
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
    observer.fileEnded(path);
    // Rows of a finished or stopped file stay even if a later step fails.
    run.guard([&] {
      out.commit();
      out.ensureTransaction();
    });
    if (session.cancelFlag) break;
    session.recordCount += j;
  }

  run.guard([&] { out.close(); });

  run.showIndexing();
  run.guard([&] { IndexLogDb(session, dbPath); });
}

}  // namespace

RunResult ImportLogs(Session& session, const QString& dbPath, const QStringList& files, ImportObserver& observer,
                     const LogOpener& openLog) {
  return GuardedRun::run(session, observer, store::RunSource::Logs,
                         [&](GuardedRun& run) { importLogs(run, session, dbPath, files, observer, openLog); });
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

QString OpenErrorText(const QString& description, ErrorCode errorCode) {
  return description + QStringLiteral("(ｴﾗｰｺｰﾄﾞ") + QString::number(errorCode.number) + QStringLiteral(")");
}

QString DefaultSaveDbPath(const Session& session, const QString& firstFile, const QString& ext) {
  QString name = SplitPath(firstFile, 1);
  const qsizetype at = name.indexOf(ext, 0, Qt::CaseInsensitive);
  if (at >= 0) name.truncate(at);
  return UserFilesDir(session.appDir) + name + QStringLiteral(".mdb");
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

OpenOutcome OpenFailedByCurrentException() {
  const StepError error = store::describeCurrentException();
  OpenOutcome out;
  out.kind = OpenOutcome::Failed;
  out.description = error.text();
  out.errorCode = error.code;
  return out;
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
  session.savedDbPath.clear();
  const RunResult run = GetLogText(session, session.cmdFiles, observer);
  if (OpenEndedByRun(session, run, out)) return out;
  // The count shown is what the work database holds: a write that failed and was passed
  // over (a full disk answered 無視) loses rows that were counted as read.
  try {
    auto database = db::Database::open(session.workDbPath(), db::OpenMode::ReadOnlyShared);
    const qint64 stored = CountLogRows(*database);
    database->close();
    if (stored < session.recordCount) {
      ShowMsg(QStringLiteral("ﾃﾞｰﾀ不完全"),
              QStringLiteral("書込みに失敗したため、読み込んだ%1件のうち%2件だけが保存されています。")
                  .arg(FormatCount(session.recordCount), FormatCount(stored)),
              ui::MsgInfoOk);
      session.recordCount = stored;
    }
  } catch (...) {
    return OpenFailedByCurrentException();
  }
  session.curDbPath = session.workDbPath();
  session.saveDbPath = DefaultSaveDbPath(session, session.cmdFiles.first(), QStringLiteral(".log"));
  out.sizeBytes = QFileInfo(session.curDbPath).size();
  session.dataState = 1;
  out.kind = OpenOutcome::Opened;
  out.statusText1 = RecordCountStatusText(session);
  out.statusText2 = SaveFileStatusText(session.saveDbPath, out.sizeBytes);
  return out;
}
