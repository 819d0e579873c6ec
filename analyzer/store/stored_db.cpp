/*
 * Opens, merges and saves stored log databases. MdbOpenRun opens a single file in place after
 * checking its type and columns, or passes several files to GetLogMdb. GetLogMdb runs
 * mergeDatabases under a GuardedRun: the first accepted file is copied to the target and each
 * later one is appended with INSERT … SELECT, with the indexes dropped during the appends and
 * added back at the end. Both open paths then read the row count and data period into the Session.
 * SaveDb and SaveDbAs copy the current database with copyDatabaseFile and record the path in
 * session.savedDbPath, which lets SaveDb skip the overwrite question on a repeated save.
 */
#include "analyzer/store/stored_db.h"

#include "analyzer/store/guarded_run.h"
#include "analyzer/store/log_store.h"
#include "common/file_checks.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

using store::StepError;

// Appended to each refusal in mergeDatabases, where Yes sets session.cancelFlag and ends the
// merge, and No skips only that file.
const QString kAskTail = QStringLiteral("\r\n処理を中断する場合は「はい」、継続する場合は「いいえ」を選択してください。");

// Copies a database file whole. The copy is written beside the target and renamed over
// it only when complete, so a failed copy leaves the old file as it was.
void copyDatabaseFile(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    throw StepError{from + QStringLiteral(": ｺﾋﾟｰ元のﾌｧｲﾙを開けません（") + in.errorString() + QStringLiteral("）。"), run_error::FileNotFound};
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly))
    throw StepError{to + QStringLiteral(": 書き込めません（") + out.errorString() + QStringLiteral("）。"), run_error::CannotCreate};
  // The buffer is 1 MiB, and each write passes only the `got` bytes actually read. For example, a
  // 2.5 MiB file takes reads of 1, 1 and 0.5 MiB, then a fourth read that returns 0 and ends the
  // loop.
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 got = in.read(block.data(), block.size());
    if (got < 0)
      throw StepError{from + QStringLiteral(": 読み込めません（") + in.errorString() + QStringLiteral("）。"), run_error::ReadFailed};
    if (got == 0) break;
    if (out.write(block.constData(), got) != got) {
      const QString why = out.errorString();
      // The error text is taken first, and cancelWriting drops the partial temporary copy so the
      // old target is kept.
      out.cancelWriting();
      throw StepError{to + QStringLiteral(": 書き込めません（") + why + QStringLiteral("）。"), run_error::WriteFailed};
    }
  }
  // Bytes still buffered are written here: commit() alone would not notice that they failed.
  if (!out.flush() || !out.commit()) {
    const QString why = out.errorString();
    out.cancelWriting();
    throw StepError{to + QStringLiteral(": 書き込めません（") + why + QStringLiteral("）。"), run_error::WriteFailed};
  }
}

// A stored WWW must have every column the analyzer reads; one of other columns is refused
// with the first it lacks, as a query on it would fail (SQLite's plain error, 1).
void checkLogColumns(const QString& path) {
  // The file is closed before a refusal is thrown, so the caller can go on to copy or open it.
  auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  const QString missing = MissingLogColumn(*database);
  database->close();
  if (!missing.isEmpty())
    throw StepError{path + QStringLiteral(": ﾃｰﾌﾞﾙ WWW に列「") + missing +
                        QStringLiteral("」がありません。Tavrin用のmdbﾌｧｲﾙではありません。"),
                    ErrorCode::engine(1)};
}

// Gives 0 for a missing path, so the status text after a failed or cancelled save still has a size
// to show.
qint64 fileSize(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.size() : 0;
}

// Canonical paths resolve links but exist only for existing files, so when either file is missing
// the two absolute paths are compared instead.
bool sameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Whether `path` may be written: it is not there, or "…を上書きしますか？" was answered Yes.
bool overwriteAgreed(const QString& path) {
  // The question is asked only when something is already at the path.
  return !FileExists(path) ||
         ShowMsg(QStringLiteral("上書き確認"), path + QStringLiteral("を上書きしますか？"), ui::MsgAskYesNo) == ui::ButtonYes;
}

// The status text describes whatever is now at `path`, with size 0 when nothing was written there.
SaveOutcome saveError(const StepError& error, const QString& path) {
  ShowMsg(QStringLiteral("保存ｴﾗｰ"), OpenErrorText(error.text(), error.code), ui::MsgStopOk);
  return {SaveOutcome::Failed, SaveFileStatusText(path, fileSize(path))};
}

void mergeDatabases(store::GuardedRun& run, Session& session, const QString& dbPath, const QStringList& files,
                    ImportObserver& observer) {
  RunResult& result = run.result();
  run.guard([&] {
    // Removing the old target first means that a run in which no file is accepted leaves no
    // earlier database at dbPath.
    if (QFileInfo::exists(dbPath) && !QFile::remove(dbPath))
      throw StepError{dbPath + QStringLiteral(": 既存のﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙを削除できません。"), run_error::PathAccess};
  });

  run.beginProgress();
  const int n = int(files.size());
  observer.setProgressRange(0, n);
  std::unique_ptr<db::Database> work;
  bool reindex = false;  // the indexes were dropped for appending and must be added again

  // Counts from 1 so that `i` is also the progress value out of `n`. The loop ends as soon as
  // session.cancelFlag is set, for example by Yes to a refusal.
  for (int i = 1; i <= n && !session.cancelFlag; ++i) {
    const QString& path = files[i - 1];
    int type = 0;
    // A file whose type check throws is skipped, and the loop goes on with the next file.
    if (!run.guard([&] { type = chkMdbType(path); })) continue;
    if (type != 1) {
      const QString text =
          type == 2 ? path + QStringLiteral("\r\n上記ﾌｧｲﾙはNCSA型式のmdbﾌｧｲﾙです。NCSA型式用のTavrin-N.exeをご使用下さい。") + kAskTail
                    : path + QStringLiteral("\r\n上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。") + kAskTail;
      if (ShowMsg(type == 2 ? QStringLiteral("読込不可") : QStringLiteral("読込ｴﾗｰ"), text, ui::MsgAskYesNo) == ui::ButtonYes)
        session.cancelFlag = true;
      continue;
    }
    // Only an accepted number of 1 copies the file. filesTaken grows only on success, so if the
    // first type-1 file A fails its column check, the next file B still gets accepted == 1 and
    // becomes the copied base.
    const int accepted = result.filesTaken + 1;

    run.showFile(path, i, n);

    const bool merged = run.guard([&] {
      checkLogColumns(path);
      if (accepted == 1) {
        copyDatabaseFile(path, dbPath);
        work = db::Database::open(dbPath, db::OpenMode::ReadWrite);
        // Runs once on the fresh copy, before any rows are appended to it.
        TuneForBulkWrites(*work);
      } else {
        if (!work) throw StepError{dbPath + QStringLiteral(": ﾃﾞｰﾀﾍﾞｰｽが開かれていません。"), run_error::NotOpen};
        if (!reindex) {
          // The indexes are dropped just once, before the first append, so the appended rows are
          // stored without index upkeep. `reindex` then marks that they must be rebuilt.
          DropLogIndexes(*work);
          reindex = true;
        }
        // The path travels as a text literal with its quotes doubled, so any file name works.
        QString literal = path;
        literal.replace(u'\'', QStringLiteral("''"));
        // For example, a path a'b.mdb is sent as 'a''b.mdb'.
        work->execute(QStringLiteral(" INSERT INTO WWW SELECT * FROM WWW IN '") + literal + QStringLiteral("'"));
      }
    });
    if (merged) result.filesTaken = accepted;

    observer.setProgress(i);
    observer.letEventsRun();
    // Breaking here still reaches the index rebuild and the close below, so a stopped merge leaves
    // a complete database.
    if (run.stopConfirmed()) break;
  }
  // Runs after a stop or a cancel as well, so the work database always gets its indexes back after
  // any append.
  if (work && reindex) {
    run.showIndexing();
    run.guard([&] { AddLogIndexes(*work); });
  }
  if (work) {
    // The close goes through guard so that a failure is reported like any other step, and reset
    // releases the handle either way.
    run.guard([&] { work->close(); });
    work.reset();
  }
}

}  // namespace

RunResult MergeDatabases(Session& session, const QString& dbPath, const QStringList& files, ImportObserver& observer) {
  return store::GuardedRun::run(session, observer, store::RunSource::Databases, [&](store::GuardedRun& run) {
    mergeDatabases(run, session, dbPath, files, observer);
  });
}

RunResult GetLogMdb(Session& session, const QStringList& files, ImportObserver& observer) {
  return MergeDatabases(session, session.workDbPath(), files, observer);
}

OpenOutcome MdbOpenRun(Session& session, ImportObserver& observer) {
  OpenOutcome out;
  const QStringList& files = session.cmdFiles;
  // The open runs only when the first name contains ".MDB" in any letter case. Otherwise the
  // default OpenOutcome is returned and the Session is untouched.
  if (files.isEmpty() || !files.first().toUpper().contains(QStringLiteral(".MDB"))) return out;
  // These are reset before anything can fail. Clearing savedDbPath makes the next save of this
  // data ask before it replaces an existing file.
  session.recordCount = 0;
  session.savedDbPath.clear();
  try {
    if (files.size() == 1) {
      const QString& path = files.first();
      const int type = chkMdbType(path);
      if (type != 1) {
        if (type == 0)
          ShowMsg(QStringLiteral("読込ｴﾗｰ"), path + QStringLiteral("\r\n上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。"), ui::MsgAskOk);
        else
          ShowMsg(QStringLiteral("読込不可"),
                  path + QStringLiteral("\r\n上記ﾌｧｲﾙはNCSA型式のmdbﾌｧｲﾙです。NCSA型式用のTavrin-N.exeをご使用下さい。"), ui::MsgAskOk);
        out.kind = OpenOutcome::Stopped;
        return out;
      }
      checkLogColumns(path);
      // Opened in place: the current path and the save path are both the file itself, and
      // dataState 2 makes SaveDb copy nothing.
      session.curDbPath = session.saveDbPath = path;
      out.sizeBytes = fileSize(path);
      session.dataState = 2;
    } else {
      const RunResult run = GetLogMdb(session, files, observer);
      // OpenEndedByRun decides from the merge result whether the open ends here, and fills `out`
      // when it does.
      if (OpenEndedByRun(session, run, out)) return out;
      session.curDbPath = session.workDbPath();
      session.saveDbPath = DefaultSaveDbPath(session, files.first(), QStringLiteral(".mdb"));
      out.sizeBytes = fileSize(session.curDbPath);
      session.dataState = 1;
    }
    // Both branches read the count and the period from curDbPath: the file itself for one file,
    // the work database after a merge.
    auto database = db::Database::open(session.curDbPath, db::OpenMode::ReadOnlyShared);
    session.recordCount = CountLogRows(*database);
    ReadDataPeriod(session, *database);
    database->close();
  } catch (...) {
    return OpenFailedByCurrentException();
  }
  out.kind = OpenOutcome::Opened;
  out.statusText2 = SaveFileStatusText(session.saveDbPath, out.sizeBytes);
  return out;
}

SaveOutcome SaveDb(Session& session, const std::function<void()>& copying) {
  // Only a filled work database (dataState 1) is copied. States 0 and 2 report Saved along with
  // the status of the file at saveDbPath.
  if (session.dataState == 1) {
    try {
      // True after a successful save to this same path since the last load. For example, the first
      // save after a merge may ask, and the second one never does.
      const bool ours = !session.savedDbPath.isEmpty() && sameFile(session.savedDbPath, session.saveDbPath);
      // A folder that is gone is left to the copy's own error report.
      const bool folder = QFileInfo(QFileInfo(session.saveDbPath).absolutePath()).isDir();
      if (!ours && folder && !overwriteAgreed(session.saveDbPath))
        return {SaveOutcome::Cancelled, SaveFileStatusText(session.saveDbPath, fileSize(session.saveDbPath))};
      // Called after any question and just before the copy, so a No answer never triggers it.
      if (copying) copying();
      copyDatabaseFile(session.curDbPath, session.saveDbPath);
      // Recorded only after the copy has committed, so a failed save keeps asking next time.
      session.savedDbPath = session.saveDbPath;
    } catch (...) {
      return saveError(store::describeCurrentException(), session.saveDbPath);
    }
  }
  return {SaveOutcome::Saved, SaveFileStatusText(session.saveDbPath, fileSize(session.saveDbPath))};
}

SaveOutcome SaveDbAs(Session& session, const QString& chosenPath) {
  try {
    // Unlike SaveDb, this asks about any existing file, even one this data was saved to before.
    if (!overwriteAgreed(chosenPath))
      return {SaveOutcome::Cancelled, SaveFileStatusText(session.saveDbPath, fileSize(session.saveDbPath))};
    // Set before the copy, so after a failure the status text and later SaveDb calls refer to the
    // chosen path.
    session.saveDbPath = chosenPath;
    // A stored file open in place is not copied onto itself.
    if (session.dataState == 1 || !sameFile(session.curDbPath, session.saveDbPath))
      copyDatabaseFile(session.curDbPath, session.saveDbPath);
    // Also set when nothing was copied because the chosen file is the one open in place.
    session.savedDbPath = chosenPath;
  } catch (...) {
    return saveError(store::describeCurrentException(), session.saveDbPath);
  }
  return {SaveOutcome::Saved, SaveFileStatusText(session.saveDbPath, fileSize(session.saveDbPath))};
}
