#pragma once
// The log import: reading every accepted log file into a fresh work database, and the
// part of the "open log files" command that follows the file dialog. The window side
// (disabling the main window, the progress window, opening the first view, caption and
// status bar) acts on the outcomes returned here.

#include "analyzer/store/guarded_run.h"
#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"
#include "platform/ui/prompter.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Imports `files` into the work database session.workDbPath(), as the import command
// does: recreates it, checks each file, stores every taken line, adds the indexes and
// sets session.periodFirst/periodLast and session.recordCount. Every question goes
// through ShowMsg / RunErrReport.
RunResult GetLogText(Session& session, const QStringList& files, ImportObserver& observer);
// Opens a log file for reading; null or unopenable counts as a file that cannot be read.
using LogOpener = std::function<std::unique_ptr<QIODevice>(const QString& path)>;
// The same into any database path (the batch command line writes its output directly).
// The files are read through `openLog` when given (tests hand in devices of their own),
// else from disk; the file check still reads each file from disk.
RunResult ImportLogs(Session& session, const QString& dbPath, const QStringList& files,
                     ImportObserver& observer, const LogOpener& openLog = {});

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
  ErrorCode errorCode;
};

// The Failed outcome of the exception being handled (call it in a catch block).
OpenOutcome OpenFailedByCurrentException();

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
QString OpenErrorText(const QString& description, ErrorCode errorCode);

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
