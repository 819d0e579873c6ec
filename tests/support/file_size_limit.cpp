#include "tests/support/file_size_limit.h"

#include <QCryptographicHash>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fullDisk {
namespace {

void applyLimit(qint64 bytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = rlim_t(bytes);
  setrlimit(RLIMIT_FSIZE, &r);
}

}  // namespace

std::function<void()> limitTo(qint64 bytes) {
  return [bytes] { applyLimit(bytes); };
}

ChildResult runLimited(qint64 bytes, const std::function<QByteArray()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(fds[0]);
    applyLimit(bytes);
    const QByteArray out = work();
    for (qsizetype done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
      if (n <= 0) _exit(3);
      done += n;
    }
    _exit(0);
  }
  ::close(fds[1]);
  ChildResult result;
  char block[4096];
  for (ssize_t n; (n = ::read(fds[0], block, sizeof block)) != 0;) {
    if (n < 0) break;
    result.report.append(block, n);
  }
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

QByteArray checksum(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

}  // namespace fullDisk
