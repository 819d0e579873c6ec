// Import of the other log formats against the server's own, in one run:
//   bench_formats LOG [WORKDIR]
// LOG is a log in the comma-separated format (as loggen writes). The same requests are
// written as W3C extended (UTC, the analyzer's zone set to Asia/Tokyo), as NCSA combined,
// and gzip-compressed; each file is then imported in a process of its own, so that each
// peak memory is that import's alone. Prints key=value lines:
//   <kind>_lines_per_s, <kind>_s, <kind>_peak_rss_kib   for iis, w3c, ncsa, gz
//   w3c_ratio, ncsa_ratio   lines/s against iis;   gz_time_ratio   time against iis
//   the same three as *_cpu_* from processor time (user + system, every thread)
// The files are imported in BENCH_ROUNDS rounds (default 2), taking turns; each format's
// best round counts.

#include "analyzer/store/import_run.h"
#include "bench/bench_memory.h"
#include "logformats/iis_line.h"
#include "logformats/line_reader.h"
#include "logformats/ncsa_line.h"
#include "platform/ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <zlib.h>

#include <cstdio>
#include <sys/resource.h>
#include <fstream>
#include <map>
#include <string>

namespace {


struct Quiet : ui::Prompter {
  int message(const QString& title, const QString& text, int) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    return ui::ButtonIgnore;
  }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  ui::FileDialogResult openFiles(const ui::FileDialogRequest&) override { return {}; }
  ui::FileDialogResult saveFile(const ui::FileDialogRequest&) override { return {}; }
};

// One import, in this process: prints seconds, rows and peak memory.
int importOne(const QString& log, const QString& work) {
  Quiet quiet;
  ui::installPrompter(&quiet);
  Session session;
  session.tempDir = work + QStringLiteral("/");
  session.prefs.timeZone = QStringLiteral("Asia/Tokyo");
  ImportObserver observer;
  QElapsedTimer t;
  t.start();
  const RunResult r = ImportLogs(session, work + QStringLiteral("/bench_formats.mdb"), {log}, observer);
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (r.end != RunEnd::Completed) return 1;
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                     double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  std::printf("s=%.3f\ncpu_s=%.3f\nrows=%lld\npeak_rss_kib=%ld\n", s, cpu, (long long)r.rows, vmHwmKib());
  return 0;
}

// The W3C, NCSA and compressed copies of `log`.
bool writeCopies(const QString& log, const QString& w3c, const QString& ncsa, const QString& gz) {
  logformats::LineReader reader;
  if (!reader.open(log)) return false;
  std::ofstream w(w3c.toStdString(), std::ios::binary), n(ncsa.toStdString(), std::ios::binary);
  gzFile z = gzopen(gz.toLocal8Bit().constData(), "wb6");
  w << "#Software: bench\r\n#Version: 1.0\r\n#Fields: date time s-sitename s-computername s-ip cs-method cs-uri-stem "
       "cs-uri-query sc-status sc-win32-status sc-bytes cs-bytes time-taken c-ip cs-username\r\n";
  logformats::LogItem item;
  std::string_view line;
  std::string out, text;
  const auto dash = [](std::string_view v) { return v.empty() ? std::string_view("-") : v; };
  while (reader.next(line) == logformats::LineReader::Line) {
    gzwrite(z, line.data(), unsigned(line.size()));
    gzwrite(z, "\r\n", 2);
    logformats::splitIisLine(logformats::trimBlanks(line), item);
    logformats::Request r;
    int y, m, d, h, mi, s;
    if (!logformats::readDate(item.field[2], logformats::DateOrder::Default, y, m, d) ||
        !logformats::readTime(item.field[3], h, mi, s))
      continue;
    r.year = y, r.month = m, r.day = d, r.hour = h, r.minute = mi, r.second = s;
    r.client = item.field[0], r.user = item.field[1], r.method = item.field[12], r.url = item.field[13];
    r.query = item.field[14], r.status = item.field[10], r.bytesSent = item.field[9];
    out.clear();
    logformats::appendNcsaLine(out, r, "+0900");
    out.pop_back();
    out += " \"-\" \"Mozilla/5.0 (Windows NT 10.0; Win64; x64)\"\n";
    n << out;
    logformats::shiftMinutes(r, -9 * 60);  // Tokyo to UTC
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour, r.minute,
                  r.second);
    text.assign(stamp);
    for (int k : {4, 5, 6, 12, 13, 14, 10, 11, 9, 8, 7, 0, 1}) {
      text += ' ';
      // W3C values hold no blanks; the server writes "+" for them.
      for (char c : dash(item.field[std::size_t(k)])) text += c == ' ' ? '+' : c;
    }
    text += "\r\n";
    w << text;
  }
  gzclose(z);
  return bool(w) && bool(n);
}

std::map<std::string, double> runChild(const QString& log, const QString& work) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-one"), log, work});
  p.waitForFinished(-1);
  std::map<std::string, double> out;
  for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
    const int eq = l.indexOf('=');
    if (eq > 0) out[l.left(eq).toStdString()] = l.mid(eq + 1).toDouble();
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--import-one")
    return importOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_formats LOG [WORKDIR]\n");
    return 2;
  }
  const QString log = QString::fromLocal8Bit(argv[1]);
  const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
  const QString w3c = work + "/bench_w3c.log", ncsa = work + "/bench_ncsa.log", gz = work + "/bench_iis.log.gz";
  if (!writeCopies(log, w3c, ncsa, gz)) {
    std::fprintf(stderr, "could not write the copies\n");
    return 1;
  }
  std::map<std::string, std::map<std::string, double>> results;
  // Rounds in turn, so that a busy moment of the machine does not fall on one format
  // alone; the best time of each counts. Each file is read once before its import, so
  // that all start from a warm file cache.
  const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 2;
  const std::pair<const char*, QString> files[] = {{"iis", log}, {"w3c", w3c}, {"ncsa", ncsa}, {"gz", gz}};
  for (int round = 0; round < rounds; ++round)
    for (const auto& [name, path] : files) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly))
        while (!f.read(1 << 20).isEmpty()) {
        }
      auto r = runChild(path, work);
      std::fprintf(stderr, "round %d %s %.3f s\n", round + 1, name, r["s"]);
      if (!results.count(name) || r["s"] < results[name]["s"]) results[name] = r;
    }
  for (const auto& [name, path] : files) {
    const auto& r = results[name];
    std::printf("%s_s=%.3f\n%s_cpu_s=%.3f\n%s_rows=%.0f\n%s_lines_per_s=%.0f\n%s_peak_rss_kib=%.0f\n", name, r.at("s"),
                name, r.at("cpu_s"), name, r.at("rows"), name, r.at("rows") / r.at("s"), name, r.at("peak_rss_kib"));
  }
  const auto perS = [&](const char* k) { return results[k]["rows"] / results[k]["s"]; };
  std::printf("w3c_ratio=%.3f\nncsa_ratio=%.3f\ngz_time_ratio=%.3f\n", perS("w3c") / perS("iis"),
              perS("ncsa") / perS("iis"), results["gz"]["s"] / results["iis"]["s"]);
  // The same by processor time, which a busy machine disturbs less than the clock.
  const auto cpu = [&](const char* k) { return results[k]["cpu_s"]; };
  std::printf("w3c_cpu_ratio=%.3f\nncsa_cpu_ratio=%.3f\ngz_cpu_time_ratio=%.3f\n", cpu("iis") / cpu("w3c"),
              cpu("iis") / cpu("ncsa"), cpu("gz") / cpu("iis"));
  return 0;
}
