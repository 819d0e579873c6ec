#pragma once
// A full disk for tests: a file-size limit (RLIMIT_FSIZE) makes every write past it fail
// with EFBIG, as writes to a full disk fail with ENOSPC. SIGXFSZ is ignored, so the
// program sees the failed write instead of being killed. The limit is only ever set in
// a child process, never in the test process itself.

#include <QByteArray>
#include <QProcess>
#include <functional>

namespace fullDisk {

// For QProcess::setChildProcessModifier: the started program runs under the limit.
std::function<void()> limitTo(qint64 bytes);

struct ChildResult {
  bool exited = false;  // ended by returning from `work`, not by a signal or a crash
  QByteArray report;    // what `work` returned
};

// Forks; the child sets the limit, runs `work` and hands its returned bytes back.
ChildResult runLimited(qint64 bytes, const std::function<QByteArray()>& work);

// SHA-256 of a file's bytes (empty for a missing file).
QByteArray checksum(const QString& path);

}  // namespace fullDisk
