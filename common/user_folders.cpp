#include "common/user_folders.h"

#include "common/file_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString dir) {
  if (!dir.endsWith(u'/')) dir += u'/';
  return dir;
}

bool insideHome(const QString& dir) {
  const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
  const QString path = QFileInfo(dir).canonicalFilePath();
  return !home.isEmpty() && !path.isEmpty() && (path == home || path.startsWith(withSlash(home)));
}

}  // namespace

QString UserFilesDir(const QString& appDir) {
  if (!appDir.isEmpty() && insideHome(appDir) && CanWriteDir(withSlash(appDir))) return withSlash(appDir);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir().mkpath(documents) && CanWriteDir(withSlash(documents)))
    return withSlash(documents);
  return withSlash(QDir::homePath());
}
