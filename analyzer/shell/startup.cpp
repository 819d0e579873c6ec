#include "analyzer/shell/startup.h"

#include "analyzer/store/session.h"
#include "common/file_checks.h"
#include "common/show_msg.h"
#include "platform/system/single_instance.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFile>

QString AppDirOf(const QString& programFolder) { return WithSlash(QDir::fromNativeSeparators(programFolder)); }

QString TempDirOf(const QString& tmp, const QString& temp) {
  QString dir = tmp.isEmpty() ? temp : tmp;
  if (!dir.isEmpty()) return dir.endsWith(u'/') ? dir : dir + u'/';
  // Never a shared fixed name: the work database of one user is no one else's business.
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
  dir = cache + QStringLiteral("/Tavrin/");
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

QString TempDir() { return TempDirOf(qEnvironmentVariable("TMP"), qEnvironmentVariable("TEMP")); }

QString OsFamily() { return QString(); }

void InitSession(Session& s, const QString& programFolder) {
  s.osFamily = OsFamily();
  s.appDir = AppDirOf(programFolder);
  s.saveDbPath = UserFilesDir(s.appDir) + QStringLiteral("Tavrin.mdb");
  s.tempDir = TempDir();
  s.curDbPath = s.workDbPath();
  s.dataState = 0;
}

QString FindFileName(const QString& path) {
  if (path.isEmpty()) return QString();
  return FindFirstMatch(path);
}

int ReadCmdLine(Session& s, const QStringList& arguments) {
  // The shell has already split the command line; the pieces travel NUL-separated so
  // that a quoted path with blanks stays whole, while an unquoted one split at its
  // blanks is joined again by GetCmdL.
  QStringList pieces;
  if (!arguments.isEmpty()) pieces = GetCmdL(arguments.join(QChar(0)), -1);
  int result = 0;
  for (QString& piece : pieces) {
    const QString found = FindFileName(piece);
    if (found.isEmpty()) continue;
    piece = SplitPath(piece, 0) + found;
    const QString upper = piece.toUpper();
    if (upper.contains(QStringLiteral(".LOG")))
      result = 1;
    else if (upper.contains(QStringLiteral(".MDB")))
      result = 2;
  }
  s.cmdFiles = pieces;
  return result;
}

bool ClaimSingleInstance(SingleInstance& lock) {
  if (lock.acquire()) return true;
  ShowMsg(QStringLiteral("２重起動不可"), QStringLiteral("既に【 Tavrin 】は起動しています."), ui::MsgWarnOk);
  return false;
}
