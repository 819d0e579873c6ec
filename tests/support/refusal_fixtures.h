#pragma once
// Bad surroundings for the refusal tests: a database another process holds locked, and a
// folder nothing can be written in.

#include <QString>
#include <sys/types.h>

namespace refusal {

// Another process holds the write lock of an SQLite database file, as a program in the
// middle of writing it does, until this object goes.
class LockedByAnotherProcess {
 public:
  explicit LockedByAnotherProcess(const QString& path);
  ~LockedByAnotherProcess();
  bool holding() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A folder in which no file can be created, for root as well (who ignores permission
// bits): a folder of the test without write rights, or for root /sys/, where the kernel
// refuses new files to everyone. Empty when neither refuses here.
class FolderWithoutRights {
 public:
  explicit FolderWithoutRights(const QString& testFolder);
  ~FolderWithoutRights();
  QString path() const { return path_; }  // ends in "/"

 private:
  QString own_;
  QString path_;
};

}  // namespace refusal
