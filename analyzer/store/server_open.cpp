/*
 * Switches the session to and from a server and runs the two open commands against it. Both
 * commands go through runIntoServer, which connects with the session's login and passes the
 * connection and event callbacks to either ImportIntoServer or UploadDatabases. It gathers every
 * file left out into one list, then reads the row count and period of WWW again before shaping the
 * outcome. runIntoServer dereferences session.server, so UseServer must have set it first.
 */
#include "analyzer/store/server_open.h"

#include "analyzer/store/data_source.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/server_import.h"
#include "analyzer/store/server_transfer.h"
#include "common/show_msg.h"

#include <QFileInfo>

namespace {

// The server's earliest date-time stands for "none" in Min and Max over no rows.
QDateTime realTime(const QVariant& v) {
  QDateTime t = v.typeId() == QMetaType::QDateTime
                    ? v.toDateTime()
                    : QDateTime::fromString(v.toString().replace(u'T', u' ').left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Every time in the year 1970 is dropped, not just the zero instant, so Min and Max over an
  // empty table give invalid times.
  return t.isValid() && t.date().year() > 1970 ? t : QDateTime();
}

void readCountAndPeriod(Session& session, db::Database& server) {
  session.recordCount = server.singleValue(QStringLiteral("SELECT Count(*) FROM WWW")).toLongLong();
  session.periodFirst = realTime(server.singleValue(QStringLiteral("SELECT Min(接続日時) FROM WWW")));
  session.periodLast = realTime(server.singleValue(QStringLiteral("SELECT Max(接続日時) FROM WWW")));
}

QString when(const QDateTime& utc) {
  return utc.toLocalTime().toString(QStringLiteral("yyyy/MM/dd H:mm"));
}

// One box for what the run left out, after it; nothing when it left nothing out.
void tellLeftOut(const QString& title, const QStringList& lines) {
  if (lines.isEmpty()) return;
  // The box is capped at 20 lines: with 25 left out, 20 show, followed by "ほか 5 件".
  QStringList shown = lines.mid(0, 20);
  if (lines.size() > 20) shown << QStringLiteral("ほか %1 件").arg(lines.size() - 20);
  ShowMsg(title, shown.join(QStringLiteral("\r\n")), ui::MsgInfoOk);
}

using Run = std::function<ServerImportReport(db::ServerDatabase&, const ServerImportEvents&)>;

OpenOutcome runIntoServer(Session& session, ImportObserver& observer, const QString& title, const Run& run) {
  OpenOutcome out;
  // With no files to open, the default outcome comes back without connecting.
  if (session.cmdFiles.isEmpty()) return out;
  QStringList leftOut;
  ServerImportEvents events;
  // The callbacks capture leftOut by reference. That is sound only because the run calls them
  // before runIntoServer returns.
  events.importedBefore = [&](const QString& path, const db::ServerDatabase::ImportedFile& before) {
    leftOut << QStringLiteral("%1 は %2 に %3 から取り込み済みです。")
                   .arg(QFileInfo(path).fileName(), when(before.importedAt), before.host);
  };
  events.unread = [&](const QString& path, const QString& why) { leftOut << QFileInfo(path).fileName() + u' ' + why; };
  try {
    auto server = db::ServerDatabase::connect(*session.server);
    const ServerImportReport report = run(*server, events);
    // Rows deleted by CollectBeforeImport are reported in the same box as the skipped files.
    if (report.collected.imports > 0)
      leftOut << QStringLiteral("中断された取り込みなど %1 件が残した行 %2 件をｻｰﾊﾞｰから消しました。")
                     .arg(report.collected.imports)
                     .arg(report.collected.rows);
    // The count and period are read again before the failure check, so files stored before a
    // failure or a stop still show in the session.
    readCountAndPeriod(session, *server);
    // The box appears before the outcome is returned, even when the run failed.
    tellLeftOut(title, leftOut);
    if (!report.failure.isEmpty()) {
      out.kind = OpenOutcome::Failed;
      out.description = report.failure;
      return out;
    }
    // After a stop, what was stored before it shows.
    out.kind = OpenOutcome::Opened;
    out.statusText1 = RecordCountStatusText(session);
    out.statusText2 = ServerStatusText(session, server->readOnly());
  } catch (const db::DbError& e) {
    out.kind = OpenOutcome::Failed;
    out.description = e.text();
    out.errorCode.number = e.code();
  }
  return out;
}

}  // namespace

void UseServer(Session& session, const db::ServerLogin& login, qint64 rows, const QDateTime& first,
               const QDateTime& last) {
  session.server = login;
  session.dataState = 3;
  // The loaded files and saved path are cleared, so nothing local is taken for the current data
  // while the server is in use.
  session.cmdFiles.clear();
  session.savedDbPath.clear();
  session.recordCount = rows;
  session.periodFirst = first;
  session.periodLast = last;
}

void LeaveServer(Session& session) {
  session.server.reset();
  session.dataState = 0;
  // The current path returns to the work database, and the count and period are cleared until
  // something is loaded.
  session.curDbPath = session.workDbPath();
  session.recordCount = 0;
  session.periodFirst = session.periodLast = QDateTime();
}

QString ServerStatusText(const Session& session, bool readOnly) {
  if (!session.server) return {};
  QString text = QStringLiteral("ｻｰﾊﾞｰ ") + CurrentData(session).shownName();
  if (readOnly) text += QStringLiteral("（読み取り専用）");
  return text;
}

QString ReadOnlyReasonText() {
  return QStringLiteral("このﾕｰｻﾞｰは読み取り専用です。取り込みと結合はできません。");
}

OpenOutcome ServerLogOpenRun(Session& session, ImportObserver& observer) {
  return runIntoServer(session, observer, QStringLiteral("log形式ﾌｧｲﾙを開く"),
                       [&](db::ServerDatabase& server, const ServerImportEvents& events) {
                         // false: files imported before are left out and reported through
                         // importedBefore.
                         return ImportIntoServer(server, session, session.cmdFiles, false, observer, events);
                       });
}

OpenOutcome ServerMdbMergeRun(Session& session, ImportObserver& observer) {
  return runIntoServer(session, observer, QStringLiteral("mdb形式ﾌｧｲﾙを開く"),
                       [&](db::ServerDatabase& server, const ServerImportEvents& events) {
                         return UploadDatabases(server, session.cmdFiles, false, observer, events);
                       });
}
