#pragma once
// Stored databases: opening one in place, merging several into the work database, and
// the two save commands. The dialogs belong to the window side; every question and
// refusal goes through ShowMsg / RunErrReport.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/session.h"

#include <QString>
#include <QStringList>
#include <functional>

// Builds the work database from the accepted database files: the first is copied, each
// later one appended. Refused files are asked about (Yes stops, No skips).
RunResult GetLogMdb(Session& session, const QStringList& files, ImportObserver& observer);
// The same into any database path (the batch command line's merge).
RunResult MergeDatabases(Session& session, const QString& dbPath, const QStringList& files,
                         ImportObserver& observer);

// The open-database command after its dialog: uses session.cmdFiles. One file is opened
// in place (DataState 2), several are merged (DataState 1); then RecordCount and
// DataPeriod are read from CurDbPath. Refusals of a single file are shown here and give
// Stopped.
OpenOutcome MdbOpenRun(Session& session, ImportObserver& observer);

struct SaveOutcome {
  enum Kind {
    Saved,      // copied (or nothing to copy): status panel 2 = statusText2
    Cancelled,  // the overwrite question was answered No: status panel 2 = statusText2
    Failed,     // the "保存ｴﾗｰ" box has been shown; status panel 2 = statusText2
  };
  Kind kind = Saved;
  QString statusText2;
};

// "上書き保存(&S)": copies the work database to SaveDbPath when DataState is 1. A file
// there that this data was neither saved to nor opened from (the first file of a merge,
// an older file of a log's default name) is replaced only after "…を上書きしますか？" is
// answered Yes; No saves nothing (Cancelled). `copying` runs just before the copy starts
// (the caller's busy pointer), after any question.
SaveOutcome SaveDb(Session& session, const std::function<void()>& copying = {});
// "名前を付けて保存(&A)..." after its dialog, with the chosen path (the caller ends
// silently on a cancelled dialog or an empty name).
SaveOutcome SaveDbAs(Session& session, const QString& chosenPath);
