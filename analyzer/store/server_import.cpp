/*
 * Sends log files into a server database, one claimed import per file. Each file is checked by
 * ChkLogFile and looked up by name and head hash, and is skipped when an earlier import holds it
 * unless `again` is set. A LinePump decodes lines on its own thread. The loop binds each row with
 * its line number and appends it, and lets events run every 50 ms. A read or database error, or a
 * stop request, takes back the rows sent for that file and ends the run, while files completed
 * earlier stay stored.
 */
#include "analyzer/store/server_import.h"

#include "analyzer/store/guarded_step.h"
#include "analyzer/store/line_pump.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/row_binding.h"
#include "common/run_errors.h"
#include "common/text_utils.h"
#include "logformats/line_reader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <optional>

namespace {

constexpr qint64 kEventInterval = 50;  // ms of work between letting events run

// The prefix names the file and the line number for skip and failure messages.
QString linePlace(const QString& path, std::int64_t lineNo) {
  return path + QStringLiteral(" ") + QString::number(lineNo) + QStringLiteral("行目: ");
}

// The rows of one file: stored and recorded, or taken back.
struct FileOutcome {
  qint64 rows = 0;
  // The last line handed out, quoted when the file breaks off.
  std::int64_t lastLine = 0;
  bool stopped = false;
  bool before = false;  // another import recorded the same file meanwhile
};

}  // namespace

// A SHA-256 hex digest of the first 1 MiB. The result is empty when the file will not open, or
// when a non-empty file yields no bytes on the first read. An empty file hashes empty data.
QString HeadHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const QByteArray head = file.read(1 << 20);
  if (head.isEmpty() && file.size() > 0) return {};
  hash.addData(head);
  return QString::fromLatin1(hash.result().toHex());
}

db::ServerDatabase::ImportedFile ServerFileRecord(const QString& path) {
  const QFileInfo info(path);
  db::ServerDatabase::ImportedFile record;
  record.name = info.fileName();
  record.size = info.size();
  record.headHash = HeadHash(path);
  record.host = QSysInfo::machineHostName();
  return record;
}

// A DbError while collecting abandoned imports gives an empty result and does not stop the import.
db::ServerDatabase::Collected CollectBeforeImport(db::ServerDatabase& server) {
  try {
    return server.collectAbandoned(store::kTable, db::ServerDatabase::kAbandonedAfterSeconds);
  } catch (const db::DbError&) {
    return {};
  }
}

std::optional<db::ServerDatabase::ImportedFile> CompleteServerImport(db::ServerDatabase& server,
                                                                     db::RowAppender& appender,
                                                                     db::ServerDatabase::ImportedFile& record,
                                                                     qint64 rows) {
  // The appender is finished before the import is completed, so every row is written first. The
  // result is a record only when another import completed the same file first.
  appender.finish();
  record.rows = rows;
  record.importedAt = QDateTime::currentDateTimeUtc();
  return server.completeImport(record);
}

QStringList TakeBackServerImport(db::ServerDatabase& server, quint64 importId) {
  // A DbError yields the server's shown name, which the caller reports as unreachedServers.
  if (importId == 0) return {};  // nothing was claimed, nothing sent
  try {
    return server.dropImport(store::kTable, importId);
  } catch (const db::DbError&) {
    return {server.shownName()};
  }
}

ServerImportReport ImportIntoServer(db::ServerDatabase& server, Session& session, const QStringList& files, bool again,
                                    ImportObserver& observer, const ServerImportEvents& events) {
  ServerImportReport report;
  GetNotExtList(session);
  const store::UrlFilter filter(session.prefs.notExtFlg, session.notExtList);
  const QTimeZone zone = store::AnalyzerZone(session.prefs.timeZone);
  // The line number goes into the column after the WWW columns.
  const int lineColumn = int(store::ColumnCount);
  store::LogItem item;
  // Reused for every row; bindRow fills it with the converted 接続日時.
  char when[19];
  QElapsedTimer clock;
  clock.start();
  report.collected = CollectBeforeImport(server);

  for (const QString& path : files) {
    logformats::LogKind kind = logformats::LogKind::Iis;
    int check = 0;
    try {
      check = ChkLogFile(path, &kind);
    } catch (const LogFileError& e) {
      ++report.filesUnread;
      if (events.unread) events.unread(path, e.description);
      continue;
    }
    // The user chose to stop: the run ends before this file is claimed.
    if (check == -1) {
      report.stopped = true;
      break;
    }
    if (check == 0) {
      ++report.filesUnread;
      if (events.unread) events.unread(path, QStringLiteral("not a log file"));
      continue;
    }
    db::ServerDatabase::ImportedFile record = ServerFileRecord(path);
    if (!again) {
      if (const auto before = server.findImported(record.name, record.headHash)) {
        ++report.filesBefore;
        if (events.importedBefore) events.importedBefore(path, *before);
        continue;
      }
    }
    // ChkLogFile closed its own reader, so the file is read again from the start.
    logformats::LineReader reader;
    if (!reader.open(path)) {
      ++report.filesUnread;
      if (events.unread) events.unread(path, reader.errorText());
      continue;
    }

    FileOutcome outcome;
    try {
      // The import is claimed first because the appender is made for record.importId.
      server.claimImport(record, again);
      std::unique_ptr<db::RowAppender> appender = server.importAppender(store::kTable, record.importId);
      store::LineDecoder decoder(kind, filter, zone);
      // The pump is declared after the decoder and the reader, so it is destroyed first and its
      // reading thread stops while both still exist.
      std::optional<store::LinePump> pump(std::in_place, reader, decoder);
      observer.setLabel1(path);
      for (;;) {
        if (clock.elapsed() >= kEventInterval) {
          clock.restart();
          // Example: position 3 MB of a 12 MB file gives 25; a file of size 0 shows 100.
          observer.setProgress(reader.size() > 0 ? int(double(pump->position()) / double(reader.size()) * 100.0) : 100);
          observer.letEventsRun();
          if (observer.stopRequested()) {
            outcome.stopped = true;
            break;
          }
        }
        const store::LinePump::Entry* entry = nullptr;
        try {
          entry = &pump->next(item);
        } catch (const logformats::LineReader::ReadError& e) {
          // A file cut short: what it held counts only when it was read through.
          throw db::DbError(linePlace(path, e.lineNo) + e.text);
        }
        if (entry->kind == store::LinePump::End) break;
        // Idle only returns to the event check at the top of the loop.
        if (entry->kind == store::LinePump::Idle) continue;
        outcome.lastLine = entry->lineNo;
        if (entry->kind == store::LinePump::Bad || entry->kind == store::LinePump::TooLong) {
          const QString why = entry->kind == store::LinePump::Bad
                                  ? QStringLiteral("ﾛｸﾞ行として読めません（") +
                                        QString::fromStdString(std::string(item.field[0])) + QStringLiteral("）")
                                  : QStringLiteral("行が長すぎます（") +
                                        FormatCount(qint64(logformats::LineReader::kMaxLine)) + QStringLiteral("ﾊﾞｲﾄ超）");
          observer.skipLine(path, store::StepError{why, run_error::BadValue, linePlace(path, entry->lineNo)});
          ++report.linesSkipped;
          continue;
        }
        // Conversion failures skip the line; the values that were cut are counted in
        // report.valuesCut.
        if (auto why = store::bindRow(*appender, item, entry->ascii, entry->utf8, when, &report.valuesCut)) {
          observer.skipLine(path, store::StepError{*why, run_error::BadValue, linePlace(path, entry->lineNo)});
          ++report.linesSkipped;
          continue;
        }
        appender->bindInt64(lineColumn, entry->lineNo);
        appender->append();
        ++outcome.rows;
      }
      observer.fileEnded(path);
      // A stopped file is never completed; its rows are taken back below.
      if (!outcome.stopped)
        if (const auto before = CompleteServerImport(server, *appender, record, outcome.rows)) {
          outcome.before = true;
          ++report.filesBefore;
          if (events.importedBefore) events.importedBefore(path, *before);
        }
    } catch (const db::DbError& e) {
      report.failure = QStringLiteral("%1: %2 (broken off near line %3; %4 rows of this file were sent and are taken back)")
                           .arg(path, e.text())
                           .arg(outcome.lastLine)
                           .arg(outcome.rows);
    }
    if (outcome.before) continue;  // withdrawn as it completed: another run's rows show
    // On failure or stop, only this file's rows are dropped and no further file is read.
    if (!report.failure.isEmpty() || outcome.stopped) {
      report.unreachedServers = TakeBackServerImport(server, record.importId);
      if (outcome.stopped) report.stopped = true;
      break;
    }
    ++report.filesStored;
    report.rows += outcome.rows;
    if (events.stored) events.stored(path, outcome.rows);
  }
  return report;
}
