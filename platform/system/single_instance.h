#pragma once
// One running copy per user: a lock file in the user's runtime folder (or the cache
// folder where there is none). A lock left behind by a process that died is taken over.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
 public:
  // `appTitle` names the lock; two programs with different titles never collide.
  explicit SingleInstance(const QString& appTitle);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds the lock (or already held it); false when another
  // live process holds it.
  bool acquire();
  void release();
  QString lockPath() const { return path_; }

  // The folder the locks live in: $XDG_RUNTIME_DIR, else $XDG_CACHE_HOME (default
  // ~/.cache), each with the application's own sub-folder.
  static QString lockFolder(const QString& appTitle);

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};
