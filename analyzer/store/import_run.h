#pragma once
// The log import: reading every accepted log file into a fresh work database, and the
// part of the "open log files" command that follows the file dialog. The window side
// (disabling the main window, the progress window, opening the first view, caption and
// status bar) acts on the outcomes returned here.

#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"
#include "platform/ui/prompter.h"

#include <QString>
#include <QStringList>
#include <functional>

// How a guarded run (import or merge) ended.
enum class RunEnd {
  Completed,  // every file was handled
  Stopped,    // "中止" then Yes, or Yes to a refused file: session.cancelFlag is set
  Aborted,    // Abort in the run-time error report: the program is to close
  Failed,     // the error was passed on: description and errorCode say what happened
};

struct RunResult {
  RunEnd end = RunEnd::Completed;
  QString description;
  int errorCode = 0;
  int filesTaken = 0;  // files read (import) or accepted (merge)
  qint64 rows = 0;     // rows stored
};

// Runs a long loop whose steps are guarded inside; a failure of the guarding itself (a
// transaction that cannot be restarted after a skipped row, say) becomes a Failed result
// instead of escaping.
RunResult RunCatchingFailure(const std::function<RunResult()>& run);

// Imports `files` into the work database session.workDbPath(), as the import command
// does: recreates it, checks each file, stores every taken line, adds the indexes and
// sets session.periodFirst/periodLast and session.recordCount. Every question goes
// through ShowMsg / RunErrReport.
RunResult GetLogText(Session& session, const QStringList& files, ImportObserver& observer);
// The same into any database path (the batch command line writes its output directly).
RunResult ImportLogs(Session& session, const QString& dbPath, const QStringList& files,
                     ImportObserver& observer);

// What the window side does after the open command's logic.
struct OpenOutcome {
  enum Kind {
    Ignored,  // nothing to open (no log or database name): end silently
    Stopped,  // stopped or refused: disable the view commands, keep the old state
    Aborted,  // close the main window (the program ends through its exit steps)
    Failed,   // show "ｵｰﾌﾟﾝｴﾗｰ" with OpenErrorText(description, errorCode)
    Opened,   // open the all-addresses view, enable saving, caption "Tavrin:",
              // status panel 2 = statusText2, panel 1 = statusText1 when not empty
  };
  Kind kind = Ignored;
  qint64 sizeBytes = 0;
  QString statusText1;
  QString statusText2;
  QString description;
  int errorCode = 0;
};

// An import or merge that ended the open command early (abort, passed-on error, or a
// stop, whose flag it clears) fills `out` and returns true.
bool OpenEndedByRun(Session& session, const RunResult& run, OpenOutcome& out);

// The open-log-files command after its dialog: uses session.cmdFiles, runs GetLogText,
// sets CurDbPath, SaveDbPath and DataState. The caller disables the main window around
// it. On Stopped, session.cancelFlag has already been cleared again.
OpenOutcome LogOpenRun(Session& session, ImportObserver& observer);

// "保存ﾌｧｲﾙ名：ex0320.mdb（12K ﾊﾞｲﾄ）": the name part of the path and its size, in whole
// kilobytes below 1 MiB, else in megabytes with one decimal.
QString SaveFileStatusText(const QString& saveDbPath, qint64 sizeBytes);
// PeriodLabel + "総ﾚｺｰﾄﾞ数 " + count + "件".
QString RecordCountStatusText(const Session& session);
// description + "(ｴﾗｰｺｰﾄﾞ" + code + ")", the text of the open and save error boxes.
QString OpenErrorText(const QString& description, int errorCode);

// Where a saved copy of the loaded files goes by default: the program folder (or the
// home folder when that is not writable) + the first file's name up to `ext`, + ".mdb".
QString DefaultSaveDbPath(const Session& session, const QString& firstFile, const QString& ext);

// The result of an open dialog with multiple selection, as the commands keep it.
struct OpenDialogPick {
  bool taken = false;     // false: cancelled or empty, the command ends silently
  QString folder;         // new "dataPath" / "dataPath2", ends in "/"
  int fileTypInd = 0;     // filter position - 1
  QStringList files;      // new CmdFiles: at most kMaxDialogFiles, in dialog order
};
constexpr int kMaxDialogFiles = 99;
OpenDialogPick TakeOpenDialogResult(const ui::FileDialogResult& result);
