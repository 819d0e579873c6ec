#pragma once
// A server as the current data: taking it up, putting it down, and the open commands
// while it is the current data (log files are imported into it, saved databases merged
// into it). The dialogs belong to the window side; every message goes through ShowMsg.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/session.h"

#include <QDateTime>

// Makes the server's rows the current data: `rows` and the first and last 接続日時 are
// what the connection found (invalid times: no rows).
void UseServer(Session& session, const db::ServerLogin& login, qint64 rows, const QDateTime& first,
               const QDateTime& last);
// Ends the server as the current data: nothing is loaded afterwards.
void LeaveServer(Session& session);

// Status panel 2 while a server is the current data.
QString ServerStatusText(const Session& session, bool readOnly);
// Why the commands that write are off for a login that may only read.
QString ReadOnlyReasonText();

// "log形式ﾌｧｲﾙを開く" while a server is the current data: imports session.cmdFiles into
// it, leaving out files imported before, then reads the count and the period again.
OpenOutcome ServerLogOpenRun(Session& session, ImportObserver& observer);
// "mdb形式ﾌｧｲﾙを開く" with several files while a server is the current data: sends the
// saved databases of session.cmdFiles into it, leaving out those sent before.
OpenOutcome ServerMdbMergeRun(Session& session, ImportObserver& observer);
