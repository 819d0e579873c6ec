// The shared report beside GoAccess's HTML report, on one generated log:
//   bench_report [LINES]
//
// Generates a log of LINES lines (5,000,000 unless told) with loggen and converts it to
// NCSA common with convlog (-ii -t ncsa:+0000), the form both programs read; the
// converted log is kept in the temporary folder for the next run. Then, each as a child
// process of its own with the log in the page cache:
//   goaccess LOG --log-format=COMMON --no-progress -o goaccess.html
//   tavrin-cli import -o www.mdb LOG
//   tavrin-cli report www.mdb -o report.html
// with the wall time and the peak memory (ru_maxrss) of each. One line per figure, the
// target beside it and met or MISSED:
//   the report alone in at most 1/5 of GoAccess's time,
//   import and report together in at most 1/2 of it,
//   the larger peak of import and report at most 1/4 of GoAccess's peak,
//   the report's size under 1,000,000 bytes.
// Afterwards (untimed) the report's JSON form gives its request count, which must be the
// number of requests GoAccess took as valid.

#include "bench/bench_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kReportRatio = 1.0 / 5;        // report time over GoAccess's, at most
constexpr double kImportReportRatio = 1.0 / 2;  // import and report over GoAccess's, at most
constexpr double kPeakRatio = 1.0 / 4;          // our larger peak over GoAccess's, at most
constexpr qint64 kReportBytes = 1000000;        // the report's size, under

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Says what a failed child wrote on standard error (its last lines).
void tellFailure(const char* what, const ChildRun& r, const QString& errPath) {
  std::fprintf(stderr, "bench_report: %s failed with exit status %d\n", what, r.status);
  const QByteArray err = readAll(errPath);
  std::fprintf(stderr, "%s\n", err.right(2000).constData());
}

// Reads the file once so that every timed program finds it in the page cache.
void warm(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  while (!f.read(1 << 22).isEmpty()) {
  }
}

void loadLine(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load %-6s %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void printRun(const char* what, const ChildRun& r) {
  std::printf("%-34s %9.3f s   peak %9ld KiB   cpu %8.3f s\n", what, r.wallS, r.peakKib, r.cpuS);
}

void printRatio(const char* what, double value, double target) {
  std::printf("%-34s %9.3f     target <= %.3f   %s\n", what, value, target, value <= target ? "met" : "MISSED");
}

// The NCSA log of `lines` lines, kept in the temporary folder between runs: loggen's IIS
// log converted by convlog. False when a step failed.
bool makeLog(const QString& binDir, const QString& work, long long lines, const QString& log) {
  const QString iis = work + QStringLiteral("/gen.log");
  const QString err = work + QStringLiteral("/gen.err");
  const ChildRun g = runChild({(binDir + "/loggen").toStdString(), std::to_string(lines), "1", iis.toStdString()},
                              "/dev/null", err.toStdString());
  if (g.status != 0) {
    tellFailure("loggen", g, err);
    return false;
  }
  const ChildRun c = runChild({(binDir + "/convlog").toStdString(), "-ii", "-t", "ncsa:+0000", "-o", work.toStdString(),
                               iis.toStdString()},
                              (work + "/convlog.txt").toStdString(), err.toStdString());
  QFile::remove(iis);
  const QString converted = iis + QStringLiteral(".ncsa");
  if (c.status != 0 || !QFile::rename(converted, log)) {
    tellFailure("convlog", c, err);
    QFile::remove(converted);
    return false;
  }
  std::printf("generated %s in %.1f s (loggen) and %.1f s (convlog)\n", qPrintable(log), g.wallS, c.wallS);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long long lines = argc > 1 ? std::atoll(argv[1]) : 5000000;
  if (argc > 2 || lines <= 0) {
    std::fprintf(stderr, "usage: bench_report [LINES]\n");
    return 2;
  }
  const QString binDir = QCoreApplication::applicationDirPath();
  const QString cli = binDir + QStringLiteral("/tavrin-cli");
  for (const char* tool : {"/tavrin-cli", "/loggen", "/convlog"})
    if (!QFileInfo(binDir + tool).isExecutable()) {
      std::fprintf(stderr, "bench_report: needs %s%s\n", qPrintable(binDir), tool);
      return 1;
    }
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tavrin-bench-report-XXXXXX"));
  if (!work.isValid()) {
    std::fprintf(stderr, "bench_report: no work folder in %s\n", qPrintable(QDir::tempPath()));
    return 1;
  }
  // tavrin-cli reads the settings of a throw-away home, never the user's own.
  qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/home")).toUtf8());
  const QString w = work.path();

  const QString log = QDir::tempPath() + QStringLiteral("/tavrin-bench-report-%1.ncsa.log").arg(lines);
  if (!QFileInfo::exists(log) && !makeLog(binDir, w, lines, log)) return 1;
  warm(log);
  std::printf("lines %lld   log %.1f MiB (NCSA common)   cores %ld\n", lines, QFileInfo(log).size() / 1048576.0,
              sysconf(_SC_NPROCESSORS_ONLN));
  loadLine("before");
  std::fflush(stdout);

  const QString peerHtml = w + QStringLiteral("/goaccess.html");
  const ChildRun peer = runChild({"goaccess", log.toStdString(), "--log-format=COMMON", "--no-progress", "-o",
                                  peerHtml.toStdString()},
                                 (w + "/goaccess.txt").toStdString(), (w + "/goaccess.err").toStdString());
  if (peer.status != 0) {
    tellFailure("goaccess", peer, w + "/goaccess.err");
    return 1;
  }

  const QString db = w + QStringLiteral("/www.mdb");
  const ChildRun imported = runChild({cli.toStdString(), "import", "-o", db.toStdString(), log.toStdString()},
                                     (w + "/import.txt").toStdString(), (w + "/import.err").toStdString());
  if (imported.status != 0) {
    tellFailure("tavrin-cli import", imported, w + "/import.err");
    return 1;
  }

  const QString html = w + QStringLiteral("/report.html");
  const ChildRun reported = runChild({cli.toStdString(), "report", db.toStdString(), "-o", html.toStdString()},
                                     (w + "/report.txt").toStdString(), (w + "/report.err").toStdString());
  if (reported.status != 0) {
    tellFailure("tavrin-cli report", reported, w + "/report.err");
    return 1;
  }

  printRun("goaccess --log-format=COMMON", peer);
  printRun("tavrin-cli import", imported);
  printRun("tavrin-cli report", reported);
  std::printf("%-34s %9.3f s\n", "tavrin-cli import + report", imported.wallS + reported.wallS);
  const long ourPeak = std::max(imported.peakKib, reported.peakKib);
  printRatio("report / goaccess time", reported.wallS / peer.wallS, kReportRatio);
  printRatio("(import + report) / goaccess time", (imported.wallS + reported.wallS) / peer.wallS, kImportReportRatio);
  printRatio("our peak / goaccess peak", double(ourPeak) / double(peer.peakKib), kPeakRatio);
  const qint64 bytes = QFileInfo(html).size();
  std::printf("%-34s %9lld B   target < %lld B   %s\n", "report size", static_cast<long long>(bytes),
              static_cast<long long>(kReportBytes), bytes < kReportBytes ? "met" : "MISSED");
  std::printf("%-34s %9lld B\n", "goaccess report size", static_cast<long long>(QFileInfo(peerHtml).size()));
  loadLine("after");
  std::fflush(stdout);

  // Both read the same requests: GoAccess's valid requests against the report's count.
  const QString json = w + QStringLiteral("/report.json");
  const ChildRun asJson =
      runChild({cli.toStdString(), "report", db.toStdString(), "-o", json.toStdString(), "--format", "json"},
               (w + "/json.txt").toStdString(), (w + "/json.err").toStdString());
  const qint64 ours = asJson.status == 0
                          ? QJsonDocument::fromJson(readAll(json)).object().value(QStringLiteral("summary")).toObject()
                                .value(QStringLiteral("requests")).toInteger(-1)
                          : -1;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("\"valid_requests\":\\s*(\\d+)")).match(QString::fromUtf8(readAll(peerHtml)));
  const qint64 theirs = m.hasMatch() ? m.captured(1).toLongLong() : -1;
  std::printf("%-34s report %lld   goaccess %lld   %s\n", "requests counted",
              static_cast<long long>(ours), static_cast<long long>(theirs),
              ours == theirs && ours == lines ? "SAME" : "DIFF");
  std::printf("import said: %s\n", readAll(w + "/import.txt").trimmed().constData());
  return 0;
}
