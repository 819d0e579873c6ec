// convlog benchmark: bench_convlog [WORKDIR] [LINES]
//
// Prints one key=value line per figure so that runs can be compared:
//   ncsa_lines, ncsa_s, ncsa_lines_per_s   the program run as "convlog -ii -t ncsa" on a
//                       generated log (5,000,000 lines unless told), no name lookup
//   ncsa_peak_rss_kib   peak memory of that convlog process
//   lookup_addresses, lookup_lines, lookup_s   "-ii -d -t ncsa" over a log with 20,000
//                       distinct addresses whose every lookup takes 50 ms
//   lookup_calls        lookups made (each distinct address once)

#include "convlog/run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void figure(const char* key, double value) { std::printf("%s=%.3f\n", key, value); }
void figure(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

// Runs a program with its output thrown away; its exit status and peak memory.
int runChild(const std::vector<std::string>& argv, long& peakKib) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  peakKib = ru.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct SlowResolver : convlog::Resolver {
  std::atomic<long> calls{0};
  std::optional<std::string> nameOf(const std::string& address) override {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return "host-" + address + ".example.jp";
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString binDir = QCoreApplication::applicationDirPath();
  const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/bench_convlog";
  const long long lines = argc > 2 ? std::atoll(argv[2]) : 5000000;
  QDir().mkpath(work + "/out");

  // 1. plain conversion of a large log by the real program
  const QString log = work + QString("/IN%1.log").arg(lines);
  if (!QFileInfo::exists(log)) {
    long dummy = 0;
    if (runChild({(binDir + "/loggen").toStdString(), std::to_string(lines), "1", log.toStdString()}, dummy) != 0) {
      std::fprintf(stderr, "cannot generate %s with loggen\n", qPrintable(log));
      return 1;
    }
  }
  QElapsedTimer t;
  t.start();
  long peak = 0;
  const int st = runChild({(binDir + "/convlog").toStdString(), "-ii", "-t", "ncsa", "-o", (work + "/out").toStdString(),
                           log.toStdString()},
                          peak);
  const double secs = double(t.nsecsElapsed()) / 1e9;
  figure("ncsa_lines", lines);
  figure("ncsa_exit_status", (long long)st);
  figure("ncsa_s", secs);
  figure("ncsa_lines_per_s", double(lines) / secs);
  figure("ncsa_peak_rss_kib", (long long)peak);

  // 2. name lookup: 20,000 distinct addresses, 50 ms each
  const int distinct = 20000;
  const int perAddress = 5;
  const QString dnsLog = work + "/IN051210.log";
  {
    std::FILE* f = std::fopen(dnsLog.toLocal8Bit().constData(), "wb");
    for (int k = 0; k < perAddress; ++k)
      for (int i = 0; i < distinct; ++i)
        std::fprintf(f, "10.%d.%d.%d, -, 12/10/2005, 7:%02d:%02d, W3SVC1, WEB1, 192.168.1.2, 10, 200, 3000, 200, 0, GET, "
                        "/page%d.htm, -,\r\n",
                     i / 65536, i / 256 % 256, i % 256, k, i % 60, i % 97);
    std::fclose(f);
  }
  convlog::Environment env;
  auto resolver = std::make_shared<SlowResolver>();
  env.resolver = resolver;
  std::ostringstream out, err;
  t.restart();
  const int dst = convlog::run({"-ii", "-d", "-t", "ncsa", "-o", (work + "/out").toStdString(), dnsLog.toStdString()}, out,
                               err, env);
  const double dsecs = double(t.nsecsElapsed()) / 1e9;
  figure("lookup_addresses", (long long)distinct);
  figure("lookup_lines", (long long)distinct * perAddress);
  figure("lookup_exit_status", (long long)dst);
  figure("lookup_calls", (long long)resolver->calls.load());
  figure("lookup_s", dsecs);
  std::fflush(stdout);
  // Lookup threads may still be parked; leave without waiting for them.
  std::_Exit(0);
}
