// The database file beside a local ClickHouse cluster, on one generated log:
//   bench_cluster [LINES] [--shards-compare]
//
// Generates a log of LINES lines (20,000,000 unless told) with loggen, kept in the temporary
// folder for the next run, and imports it with the real tavrin-cli into a database file and
// into a two-shard cluster on loopback (scripts/cluster, HTTP port 38123). Then the same
// tavrin-cli commands run against both stores: the URL tally, the client x URL cross tab,
// URL x date, weekday and hour, and the private view's row count. Every command is a
// child process of its own; its output goes to a file, and the file's and the cluster's
// outputs are compared byte for byte (SAME / DIFF).
// --shards-compare adds a one-shard cluster (HTTP port 38124) with the same import and the
// same commands, to show what the second shard buys.
//
// One line per figure, the target beside it where there is one. When the cluster import
// falls short of its pace, the parse alone (in this process) and the processor time of
// tavrin-cli and of the servers during the import say where the time went.

#include "analyzer/browse/view_listing.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/preferences.h"
#include "common/settings_store.h"
#include "logformats/line_reader.h"
#include "platform/db/engine.h"
#include "bench/bench_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTwoShardPort = 38123;
constexpr int kOneShardPort = 38124;
constexpr double kImportTarget = 1000000;  // lines/s into the cluster
constexpr long kImportPeakTargetKib = 64 * 1024;

QString firstLine(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readLine()).trimmed();
}

// The last line of a short output, such as a count under its heading.
QString lastLine(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
  return QString::fromUtf8(lines.last()).trimmed();
}

bool sameBytes(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
  while (!fa.atEnd())
    if (fa.read(1 << 20) != fb.read(1 << 20)) return false;
  return true;
}

// Processor seconds a process has used so far (user and system), from /proc.
double processCpuS(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Fields after the name: state is the 3rd, utime the 14th and stime the 15th.
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (fields.size() < 13) return 0;
  return double(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

// What stops the clusters when this process is interrupted: the stop commands, made up
// front, since a signal handler may only fork and exec.
struct StopCommand {
  std::string script, dir;
};
std::vector<StopCommand> gStops;

void stopOnSignal(int sig) {
  for (const StopCommand& s : gStops) {
    const pid_t pid = fork();
    if (pid == 0) {
      const char* argv[] = {s.script.c_str(), "stop", "--dir", s.dir.c_str(), nullptr};
      execv(argv[0], const_cast<char**>(argv));
      _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A local cluster of scripts/cluster in a folder of its own, stopped when it goes.
class Cluster {
 public:
  Cluster(QString script, QString dir, int shards, int port)
      : script_(std::move(script)), dir_(std::move(dir)), shards_(shards), port_(port) {}
  ~Cluster() { stop(); }
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  bool start() {
    gStops.push_back({script_.toStdString(), dir_.toStdString()});
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(script_, {QStringLiteral("start"), QStringLiteral("--shards"), QString::number(shards_),
                      QStringLiteral("--dir"), dir_, QStringLiteral("--port"), QString::number(port_)});
    started_ = true;
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return false;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    url_ = lines.isEmpty() ? QString() : lines.last().trimmed();
    return url_.startsWith(QStringLiteral("http://"));
  }

  void stop() {
    if (!started_) return;
    QProcess::execute(script_, {QStringLiteral("stop"), QStringLiteral("--dir"), dir_});
    started_ = false;
  }

  const QString& url() const { return url_; }
  int shards() const { return shards_; }

  // The processor seconds all its servers have used so far.
  double serversCpuS() const {
    double s = 0;
    for (int i = 0; i < shards_; ++i) s += processCpuS(pid_t(firstLine(shardDir(i) + "/server.pid").toLongLong()));
    return s;
  }

  // Waits (at most a minute) until no shard is merging the parts the import left, so that
  // the timed commands do not share the processors with the merges.
  void waitForMerges() const {
    for (int tries = 0; tries < 120; ++tries) {
      long merging = 0;
      for (int i = 0; i < shards_; ++i) merging += ask(i, "SELECT count() FROM system.merges").toLong();
      if (merging == 0) return;
      usleep(500000);
    }
  }

 private:
  QString shardDir(int i) const { return dir_ + QStringLiteral("/shard%1").arg(i); }

  QString ask(int shard, const char* sql) const {
    QProcess p;
    p.start(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("--max-time"), QStringLiteral("10"),
                                     QStringLiteral("--data-binary"), QString::fromLatin1(sql),
                                     QStringLiteral("http://127.0.0.%1:%2/").arg(shard + 1).arg(port_)});
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QString script_, dir_, url_;
  int shards_, port_;
  bool started_ = false;
};

// Reading, splitting and converting the log's lines as the import does, storing nothing.
double parseOnlyS(const QString& path) {
  logformats::LineReader reader;
  if (!reader.open(path)) return -1;
  store::UrlFilter filter(0, {QString()});
  store::LogItem item;
  std::string_view line;
  char when[19];
  std::int64_t sink = 0;
  QElapsedTimer t;
  t.start();
  while (reader.next(line) == logformats::LineReader::Line) {
    line = store::trimBlanks(line);
    if (line.empty() || !store::GetWebItem(line, filter, item)) continue;
    std::int64_t a = 0, b = 0, c = 0;
    if (store::convertDateTime(item.field[2], item.field[3], when) && store::convertNumber(item.field[7], a) &&
        store::convertNumber(item.field[8], b) && store::convertNumber(item.field[9], c))
      sink += a + b + c + when[18] + store::cutBytes(item.field[13], 255).size() +
              (store::statusLabel(item.field[10]) ? 1 : 0);
  }
  const double s = double(t.nsecsElapsed()) / 1e9;
  if (sink == 42) std::puts("");
  return s;
}

// The private view's condition as the list window builds it, from the database file and
// the (default) settings every child process also reads.
QString privateViewCondition(const QString& dbPath) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  ViewListingRequest request;
  request.kind = ViewPrivate;
  ViewListing listing;
  if (BuildViewListing(request, ReadPreferences(SettingsStore::analyzer()), *database, listing)) return {};
  return listing.viewCondition;
}

// One piece of work on either store: tavrin-cli's arguments before the store is named.
struct Work {
  const char* name;
  QStringList args;
  double targetRatio;  // cluster time over the file's at most this; 0 when there is none
};

// Where a store is: a database file or a cluster's URL.
struct Store {
  QString tag;  // names its output files
  QStringList where;
};

struct Timing {
  double s = -1;
  double cpuS = 0;  // tavrin-cli's own share, the rest is the store's and the waiting
  QString output;
  int status = -1;
};

class Runner {
 public:
  Runner(QString cli, QString work) : cli_(std::move(cli)), work_(std::move(work)) {}

  Timing run(const Work& w, const Store& store, const QString& verb) const {
    std::vector<std::string> argv{cli_.toStdString(), verb.toStdString()};
    // The store first: query takes its DB before its QUERY.
    for (const QString& a : store.where + w.args) argv.push_back(a.toStdString());
    Timing t;
    t.output = work_ + QStringLiteral("/%1-%2.csv").arg(store.tag, QString::fromLatin1(w.name).replace(u' ', u'_'));
    const ChildRun r = runChild(argv, t.output.toStdString());
    t.status = r.status;
    t.s = r.wallS;
    t.cpuS = r.cpuS;
    return t;
  }

  ChildRun import(const QString& log, const QStringList& where, const QString& tag) const {
    std::vector<std::string> argv{cli_.toStdString(), "import"};
    for (const QString& a : where + QStringList{log}) argv.push_back(a.toStdString());
    const QString out = work_ + QStringLiteral("/import-%1.txt").arg(tag);
    const ChildRun r = runChild(argv, out.toStdString());
    std::printf("  %s import: exit %d, %s\n", qPrintable(tag), r.status, qPrintable(firstLine(out)));
    return r;
  }

  ChildRun serverInit(const Cluster& c) const {
    return runChild({cli_.toStdString(), "server-init", "--server", c.url().toStdString(), "--cluster", "tavrin"});
  }

 private:
  QString cli_, work_;
};

QString workName(const Work& w) { return QString::fromLatin1(w.name); }

void printImport(const char* what, long long lines, const ChildRun& r) {
  std::printf("%-26s %10.3f s %12.0f lines/s   peak %8ld KiB   cpu %8.3f s\n", what, r.wallS, double(lines) / r.wallS,
              r.peakKib, r.cpuS);
}

// A cluster with its layout and the log imported into it; false when any step failed.
bool fillCluster(Cluster& c, const Runner& runner, const QString& log, long long lines, const QString& tag,
                 ChildRun& imported, double& serversCpuS) {
  if (!c.start()) {
    std::fprintf(stderr, "bench_cluster: the %d-shard cluster did not start\n", c.shards());
    return false;
  }
  if (runner.serverInit(c).status != 0) {
    std::fprintf(stderr, "bench_cluster: server-init failed on %s\n", qPrintable(c.url()));
    return false;
  }
  const double cpuBefore = c.serversCpuS();
  imported = runner.import(log, {QStringLiteral("--server"), c.url()}, tag);
  serversCpuS = c.serversCpuS() - cpuBefore;
  c.waitForMerges();
  return imported.status == 0 && lines > 0;
}

std::vector<Work> works(const QString& privateCondition) {
  const QString count = privateCondition.isEmpty()
                            ? QStringLiteral("SELECT COUNT(*) FROM WWW")
                            : QStringLiteral("SELECT COUNT(*) FROM WWW WHERE ") + privateCondition;
  return {
      {"tally url", {QStringLiteral("--report"), QStringLiteral("url")}, 1.25},
      {"tally client-url", {QStringLiteral("--report"), QStringLiteral("client-url")}, 1.25},
      {"tally url-time date",
       {QStringLiteral("--report"), QStringLiteral("url-time"), QStringLiteral("--bucket"), QStringLiteral("date")},
       0.3},
      {"tally weekday-hour", {QStringLiteral("--report"), QStringLiteral("weekday-hour")}, 0.3},
      {"private view count", {count}, 0},
  };
}

QString verbOf(const Work& w) {
  return workName(w).startsWith(QStringLiteral("tally")) ? QStringLiteral("tally") : QStringLiteral("query");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  long long lines = 20000000;
  bool shardsCompare = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shards-compare") == 0) shardsCompare = true;
    else lines = std::atoll(argv[i]);
  }
  if (lines <= 0) {
    std::fprintf(stderr, "usage: bench_cluster [LINES] [--shards-compare]\n");
    return 2;
  }
  const QString binDir = QCoreApplication::applicationDirPath();
  const QString cli = binDir + QStringLiteral("/tavrin-cli");
  const QString script = QDir(binDir + QStringLiteral("/../scripts")).absoluteFilePath(QStringLiteral("cluster"));
  if (!QFileInfo(cli).isExecutable() || !QFileInfo(script).isExecutable()) {
    std::fprintf(stderr, "bench_cluster: needs %s and %s\n", qPrintable(cli), qPrintable(script));
    return 1;
  }
  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tavrin-bench-cluster-XXXXXX"));
  // Every tavrin-cli reads the settings of a throw-away home, never the user's own.
  qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/home")).toUtf8());
  SettingsStore::resetShared();
  signal(SIGINT, stopOnSignal);
  signal(SIGTERM, stopOnSignal);
  signal(SIGHUP, stopOnSignal);

  const QString log = QDir::tempPath() + QStringLiteral("/tavrin-bench-cluster-%1.log").arg(lines);
  if (!QFileInfo::exists(log)) {
    const ChildRun g = runChild({(binDir + "/loggen").toStdString(), std::to_string(lines), "1", log.toStdString()});
    if (g.status != 0) {
      std::fprintf(stderr, "bench_cluster: loggen could not write %s\n", qPrintable(log));
      QFile::remove(log);
      return 1;
    }
    std::printf("generated %s in %.1f s\n", qPrintable(log), g.wallS);
  }
  std::printf("lines %lld   log %.2f GiB   cores %ld\n", lines, QFileInfo(log).size() / 1073741824.0,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::fflush(stdout);

  const Runner runner(cli, work.path());
  const QString dbPath = work.path() + QStringLiteral("/www.mdb");
  const ChildRun fileImport = runner.import(log, {QStringLiteral("-o"), dbPath}, QStringLiteral("file"));
  if (fileImport.status != 0) return 1;

  Cluster two(script, work.path() + QStringLiteral("/cluster2"), 2, kTwoShardPort);
  ChildRun twoImport;
  double twoServersCpuS = 0;
  if (!fillCluster(two, runner, log, lines, QStringLiteral("cluster2"), twoImport, twoServersCpuS)) return 1;

  std::printf("\n%-26s %10s   %12s\n", "import", "wall", "pace");
  printImport("import file", lines, fileImport);
  printImport("import cluster2", lines, twoImport);
  const double pace = double(lines) / twoImport.wallS;
  std::printf("%-26s %s (%.0f lines/s, target >= %.0f)\n", "import cluster2 pace", pace >= kImportTarget ? "met" : "MISSED",
              pace, kImportTarget);
  std::printf("%-26s %s (%ld KiB, target <= %ld KiB)\n", "import cluster2 peak",
              twoImport.peakKib <= kImportPeakTargetKib ? "met" : "MISSED", twoImport.peakKib, kImportPeakTargetKib);
  std::printf("%-26s %10.3f s  (both servers, during the import)\n", "import cluster2 server cpu", twoServersCpuS);
  if (pace < kImportTarget) {
    const double parseS = parseOnlyS(log);
    std::printf("%-26s %10.3f s %12.0f lines/s   (this process: read, split, convert; nothing stored)\n",
                "parse alone", parseS, double(lines) / parseS);
    std::printf("%-26s %10.3f s  (tavrin-cli cpu less the parse alone: encoding and sending)\n", "send",
                twoImport.cpuS - parseS);
  }
  std::fflush(stdout);

  const QString privateCondition = privateViewCondition(dbPath);
  const std::vector<Work> all = works(privateCondition);
  std::printf("\nprivate view: %s\n", qPrintable(privateCondition.isEmpty() ? QStringLiteral("(every row)") : privateCondition));
  const Store file{QStringLiteral("file"), {dbPath}};
  const Store cluster2{QStringLiteral("cluster2"), {QStringLiteral("--server"), two.url()}};
  std::printf("\n%-26s %10s %10s %7s %8s %6s  %-6s %9s %9s\n", "work", "file_s", "cluster_s", "ratio", "target", "met",
              "output", "file_cpu", "clus_cpu");
  std::vector<double> twoTimes;
  int diffs = 0;
  for (const Work& w : all) {
    const Timing f = runner.run(w, file, verbOf(w));
    const Timing c = runner.run(w, cluster2, verbOf(w));
    twoTimes.push_back(c.s);
    const bool same = f.status == 0 && c.status == 0 && sameBytes(f.output, c.output);
    diffs += same ? 0 : 1;
    const double ratio = c.s / f.s;
    std::printf("%-26s %10.3f %10.3f %7.3f %8s %6s  %-6s %9.3f %9.3f  (%lld bytes)%s\n", w.name, f.s, c.s, ratio,
                w.targetRatio > 0 ? qPrintable(QStringLiteral("<=%1").arg(w.targetRatio)) : "-",
                w.targetRatio <= 0 ? "-" : ratio <= w.targetRatio ? "yes" : "NO", same ? "SAME" : "DIFF", f.cpuS,
                c.cpuS, (long long)QFileInfo(f.output).size(),
                f.status || c.status ? qPrintable(QStringLiteral(" exit %1/%2").arg(f.status).arg(c.status)) : "");
    if (verbOf(w) == QStringLiteral("query"))
      std::printf("  %s rows: file %s, cluster %s\n", w.name, qPrintable(lastLine(f.output)),
                  qPrintable(lastLine(c.output)));
    std::fflush(stdout);
  }
  two.stop();

  if (shardsCompare) {
    Cluster one(script, work.path() + QStringLiteral("/cluster1"), 1, kOneShardPort);
    ChildRun oneImport;
    double oneServersCpuS = 0;
    if (!fillCluster(one, runner, log, lines, QStringLiteral("cluster1"), oneImport, oneServersCpuS)) return 1;
    std::printf("\n");
    printImport("import cluster1", lines, oneImport);
    std::printf("%-26s %10.3f s  (the server, during the import)\n", "import cluster1 server cpu", oneServersCpuS);
    const Store cluster1{QStringLiteral("cluster1"), {QStringLiteral("--server"), one.url()}};
    std::printf("\n%-26s %10s %10s %7s  %-6s %9s\n", "work", "shard1_s", "shard2_s", "2/1", "output", "clus_cpu");
    for (size_t i = 0; i < all.size(); ++i) {
      const Timing c = runner.run(all[i], cluster1, verbOf(all[i]));
      const QString fileOut =
          work.path() + QStringLiteral("/file-%1.csv").arg(workName(all[i]).replace(u' ', u'_'));
      const bool same = c.status == 0 && sameBytes(fileOut, c.output);
      diffs += same ? 0 : 1;
      std::printf("%-26s %10.3f %10.3f %7.3f  %-6s %9.3f\n", all[i].name, c.s, twoTimes[i], twoTimes[i] / c.s,
                  same ? "SAME" : "DIFF", c.cpuS);
      std::fflush(stdout);
    }
  }
  std::printf("\n%s\n", diffs ? "some outputs differ" : "every output the same");
  return diffs ? 1 : 0;
}
