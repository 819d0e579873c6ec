#pragma once
// A program run as a child of the benchmark: its exit status, wall and processor time and
// peak memory, as the kernel counts them for that process alone.

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct ChildRun {
  int status = -1;
  double wallS = 0;
  double cpuS = 0;  // user and system
  long peakKib = 0;
};

// Runs `argv` (found on the PATH when it names no folder) with standard input from
// /dev/null (a program may take a standard input that is no terminal as its log),
// standard output into `outPath` and standard error into `errPath`, or the benchmark's
// own when that is empty, so a failure shows.
inline ChildRun runChild(const std::vector<std::string>& argv, const std::string& outPath = "/dev/null",
                         const std::string& errPath = {}) {
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = errPath.empty() ? 2 : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  ChildRun r;
  if (pid < 0) return r;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  r.wallS = double(clock.nsecsElapsed()) / 1e9;
  r.cpuS = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  r.peakKib = ru.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace
