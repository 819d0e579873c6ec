#include "common/user_folders.h"

#include "common/file_checks.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool insideHome(const QString& dir) {
  const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
  const QString path = QFileInfo(dir).canonicalFilePath();
  return !home.isEmpty() && !path.isEmpty() && (path == home || path.startsWith(WithSlash(home)));
}

}  // namespace

QString UserFilesDir(const QString& appDir) {
  if (!appDir.isEmpty() && insideHome(appDir) && CanWriteDir(WithSlash(appDir))) return WithSlash(appDir);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir().mkpath(documents) && CanWriteDir(WithSlash(documents)))
    return WithSlash(documents);
  return WithSlash(QDir::homePath());
}
