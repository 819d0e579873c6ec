#include "platform/system/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

QString SingleInstance::lockFolder(const QString& appTitle) {
  QString root = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (root.isEmpty() || !QFileInfo(root).isDir()) {
    root = qEnvironmentVariable("XDG_CACHE_HOME");
    if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.cache");
  }
  return root + u'/' + appTitle + u'/';
}

SingleInstance::SingleInstance(const QString& appTitle) {
  const QString folder = lockFolder(appTitle);
  QDir().mkpath(folder);
  // Only the owner needs to see the lock.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  path_ = folder + appTitle + QStringLiteral(".lock");
  lock_ = std::make_unique<QLockFile>(path_);
  // A lock never goes stale by age while its process lives; a dead owner is detected
  // by its process id.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire() {
  if (held_) return true;
  // tryLock takes over a lock whose process is gone by itself.
  held_ = lock_->tryLock(0);
  return held_;
}

void SingleInstance::release() {
  if (held_) lock_->unlock();
  held_ = false;
}
