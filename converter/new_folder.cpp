/*
 * Checks a name for a new folder and creates that folder one level deep, returning the system's
 * reason when mkdir fails.
 */
#include "converter/new_folder.h"

#include "common/run_errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace conv {

QString newFolderNameRefusal(const QString& name) {
  // Only a "/" and the two dot names are refused here; any other problem is left to mkdir.
  if (name.contains(u'/') || name == QStringLiteral(".") || name == QStringLiteral(".."))
    return QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名に「/」や「.」「..」は使えません。\r\n"
                          "現在のﾃﾞｨﾚｸﾄﾘの中に作成する名前を入力してください。");
  return {};
}

std::optional<RunFailure> createFolder(const QString& parent, const QString& name) {
  // "/data" + "new" gives "/data/new", and "/" + "new" gives "/new".
  const QString path = (parent.endsWith(u'/') ? parent : parent + u'/') + name;
  // Mode 0777 is narrowed by the process umask.
  if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return std::nullopt;
  // errno is read straight after mkdir fails, before any other call can change it.
  const QString why = QString::fromLocal8Bit(std::strerror(errno));
  return RunFailure(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ %1 を作成できません。(%2)").arg(path, why), run_error::CannotCreate);
}

}  // namespace conv
