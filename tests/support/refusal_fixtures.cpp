#include "tests/support/refusal_fixtures.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace refusal {

LockedByAnotherProcess::LockedByAnotherProcess(const QString& path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  const QByteArray name = QFile::encodeName(path);
  pid_ = fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    const int fd = ::open(name.constData(), O_RDWR);
    // SQLite's own lock bytes: pending, reserved and the shared range, all held for
    // writing, as an exclusive lock of its holds them.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 512;
    const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  ::close(ready[1]);
  char ok = '0';
  if (pid_ < 0 || ::read(ready[0], &ok, 1) != 1 || ok != '1') {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ::close(ready[0]);
}

LockedByAnotherProcess::~LockedByAnotherProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

namespace {

bool refusesNewFiles(const QString& folder) {
  const QString probe = folder + QStringLiteral("tavrin-probe.tmp");
  QFile f(probe);
  if (!f.open(QIODevice::WriteOnly)) return true;
  f.close();
  f.remove();
  return false;
}

}  // namespace

FolderWithoutRights::FolderWithoutRights(const QString& testFolder) {
  own_ = testFolder + QStringLiteral("no rights/");
  QDir().mkpath(own_);
  QFile::setPermissions(own_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  if (refusesNewFiles(own_))
    path_ = own_;
  else if (refusesNewFiles(QStringLiteral("/sys/")))
    path_ = QStringLiteral("/sys/");
}

FolderWithoutRights::~FolderWithoutRights() {
  QFile::setPermissions(own_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace refusal
