// Rounds of random faults against a real cluster, counted: imports killed at a random
// moment, a shard stopped and resumed under an import, one file imported by two or
// three runs at once, a file imported again on purpose, and reads all the while. After
// each round every file is imported once more (as a user re-runs a failed run), and the
// rows that show are compared with a file import of the same logs: per status, per day,
// per client and the byte sums; then a collection runs and each shard's own table is
// read straight, so that no hidden row is left.
//   bench_faults --server URL --cluster-dir DIR [--faults N] [--lines L] [--seed S]
// Prints the faults done and rows lost, rows doubled, hidden rows left and partial
// reads; exits 1 unless all four are 0.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include <csignal>

namespace {

QString cliPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-cli"); }
QString clusterScript() { return QStringLiteral(TAVRIN_SOURCE_DIR "/scripts/cluster"); }

struct Run {
  int exit = -1;
  QString out, err;
};

Run runCli(const QStringList& args, int waitMs = 600000) {
  QProcess p;
  p.start(cliPath(), args);
  p.waitForFinished(waitMs);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

QString ask(const QString& url, const QString& sql) {
  QProcess curl;
  curl.start(QStringLiteral("curl"), {"-sS", "--fail", "--max-time", "60", url + QStringLiteral("/"), "--data-binary", sql});
  curl.waitForFinished(70000);
  return curl.exitCode() == 0 ? QString::fromUtf8(curl.readAllStandardOutput()).trimmed() : QString();
}

QString shardUrl(const QString& server, int i) {
  QUrl url(server);
  url.setHost(QStringLiteral("127.0.0.%1").arg(i + 1));
  return url.toString();
}

// Figures per key of one grouping: rows and bytes sent.
struct Tally {
  qint64 rows = 0, bytes = 0;
};
using Tallies = QMap<QString, Tally>;

const QStringList kGroupings{QStringLiteral("ｻｰﾋﾞｽ状態"), QStringLiteral("DateValue(接続日時)"),
                             QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ")};

// The tallies of every grouping, keyed "grouping|key", from a file (`before` names it) or
// a server (`after` names it).
Tallies talliesOf(const QStringList& before, const QStringList& after) {
  Tallies out;
  for (const QString& g : kGroupings) {
    const Run r = runCli(QStringList{"query"} + before +
                         QStringList{QStringLiteral("SELECT %1, COUNT(*), Sum(送信ﾊﾞｲﾄ) FROM WWW GROUP BY %1").arg(g)} +
                         after);
    if (r.exit != 0) {
      std::fprintf(stderr, "bench_faults: query failed: %s\n", qPrintable(r.err));
      return {};
    }
    const QStringList lines = r.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList f = lines[i].split(u',');
      if (f.size() < 3) continue;
      Tally& t = out[g + u'|' + f.mid(0, f.size() - 2).join(u',')];
      t.rows += f[f.size() - 2].toLongLong();
      t.bytes += f.last().toLongLong();
    }
  }
  return out;
}

QByteArray logOf(int lines, int day, QRandomGenerator& random) {
  QByteArray log;
  const char* statuses[] = {"200", "304", "404", "500", "302"};
  for (int i = 0; i < lines; ++i) {
    const int second = int(qint64(i) * 86399 / std::max(1, lines - 1));
    log += "10." + QByteArray::number(day) + "." + QByteArray::number(random.bounded(20)) + "." +
           QByteArray::number(random.bounded(250)) + ", -, 12/" + QByteArray::number(day) + "/26, " +
           QByteArray::number(second / 3600) + ":" + QByteArray::number(second / 60 % 60) + ":" +
           QByteArray::number(second % 60) + ", W3SVC1, WEB" + QByteArray::number(day) + ", 10.0.0.1, 1, 2, " +
           QByteArray::number(random.bounded(100000)) + ", " + statuses[random.bounded(5)] + ", 0, GET, /p" +
           QByteArray::number(random.bounded(500)) + ".htm, -,\r\n";
  }
  return log;
}

struct Counts {
  int faults = 0;
  qint64 lost = 0, doubled = 0, hidden = 0, partialReads = 0, reads = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString server, clusterDir;
  int wanted = 200, lines = 60000;
  quint32 seed = QRandomGenerator::system()->generate();
  for (int i = 1; i + 1 < argc; i += 2) {
    const QByteArray a = argv[i];
    if (a == "--server") server = QString::fromLocal8Bit(argv[i + 1]);
    else if (a == "--cluster-dir") clusterDir = QString::fromLocal8Bit(argv[i + 1]);
    else if (a == "--faults") wanted = std::atoi(argv[i + 1]);
    else if (a == "--lines") lines = std::atoi(argv[i + 1]);
    else if (a == "--seed") seed = quint32(std::strtoul(argv[i + 1], nullptr, 10));
  }
  if (server.isEmpty() || clusterDir.isEmpty()) {
    std::fprintf(stderr, "usage: bench_faults --server URL --cluster-dir DIR [--faults N] [--lines L] [--seed S]\n");
    return 2;
  }
  std::printf("bench_faults: seed %u, %d lines a file, at least %d faults\n", seed, lines, wanted);
  QRandomGenerator random(seed);
  QTemporaryDir dir;

  // Four logs of distinct lengths, and what a file import makes of each.
  constexpr int kFiles = 4;
  QStringList logs;
  std::vector<Tallies> perFile;
  std::vector<qint64> sizes;
  for (int f = 0; f < kFiles; ++f) {
    const QString path = dir.path() + QStringLiteral("/ex2612%1.log").arg(f + 1, 2, 10, QChar(u'0'));
    const int n = lines + 1009 * f * (f + 1);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(logOf(n, f + 1, random)) < 0) return 2;
    out.close();
    const QString mdb = dir.path() + QStringLiteral("/f%1.mdb").arg(f);
    if (runCli({"import", "-o", mdb, path}).exit != 0) return 2;
    perFile.push_back(talliesOf({mdb}, {}));
    logs << path;
    sizes.push_back(n);
  }
  // Every count a reader may see: each file shown 0, 1 or 2 times (2 only when imported
  // again on purpose).
  std::set<qint64> wholeCounts;
  for (int m = 0; m < 81; ++m) {
    qint64 sum = 0;
    for (int f = 0, k = m; f < kFiles; ++f, k /= 3) sum += (k % 3) * sizes[std::size_t(f)];
    wholeCounts.insert(sum);
  }

  Counts c;
  QElapsedTimer clock;
  clock.start();
  for (int round = 0; c.faults < wanted; ++round) {
    const QString database = QStringLiteral("faults%1_%2").arg(QCoreApplication::applicationPid()).arg(round);
    const QStringList on{"--server", server, "--database", database};
    if (runCli(QStringList{"server-init", "--cluster", "tavrin"} + on).exit != 0) {
      std::fprintf(stderr, "bench_faults: server-init failed\n");
      return 2;
    }
    const auto start = [&](const QStringList& args) {
      auto p = std::make_unique<QProcess>();
      p->start(cliPath(), args + on);
      p->waitForStarted();
      return p;
    };
    std::vector<std::unique_ptr<QProcess>> runs;
    // One file by two or three runs at once.
    const int same = 2 + int(random.bounded(2));
    for (int k = 0; k < same; ++k) runs.push_back(start({"import", logs[0]}));
    c.faults += same - 1;
    // One killed at a random moment.
    auto killed = start({"import", logs[1]});
    // One imported, then again on purpose.
    auto twice = start({"import", logs[3]});
    // A reader all the while.
    auto reads = [&] {
      const Run r = runCli(QStringList{"query", "SELECT COUNT(*) FROM WWW"} + on, 60000);
      if (r.exit != 0) return;  // a shard down: refused, never a part
      ++c.reads;
      if (!wholeCounts.count(r.out.split(QStringLiteral("\r\n")).value(1).toLongLong())) ++c.partialReads;
    };
    const int killAt = 100 + int(random.bounded(1400));
    const bool stopShard = random.bounded(2) == 1;
    const int stopAt = 200 + int(random.bounded(1000)), stopFor = 1000 + int(random.bounded(2000));
    const int shard = int(random.bounded(2));
    std::unique_ptr<QProcess> underStop;
    if (stopShard) underStop = start({"import", logs[2]});
    QElapsedTimer roundClock;
    roundClock.start();
    bool isKilled = false, stopped = false, resumed = !stopShard;
    while (!isKilled || !resumed) {
      if (!isKilled && roundClock.elapsed() >= killAt) {
        if (killed->state() == QProcess::Running) {
          ::kill(pid_t(killed->processId()), SIGKILL);
          ++c.faults;
        }
        isKilled = true;
      }
      if (stopShard && !stopped && roundClock.elapsed() >= stopAt) {
        QProcess::execute(clusterScript(), {"stop", "--dir", clusterDir, "--shard", QString::number(shard)});
        stopped = true;
        ++c.faults;
      }
      if (stopped && !resumed && roundClock.elapsed() >= stopAt + stopFor) {
        QProcess::execute(clusterScript(), {"resume", "--dir", clusterDir});
        resumed = true;
      }
      reads();
      QThread::msleep(50);
    }
    killed->waitForFinished(-1);
    int again = 0;
    twice->waitForFinished(-1);
    if (twice->exitCode() == 0 && runCli(QStringList{"import", "--again", logs[3]} + on).exit == 0) again = 1;
    ++c.faults;
    for (auto& r : runs) r->waitForFinished(-1);
    if (underStop) underStop->waitForFinished(-1);
    reads();

    // The user runs every file once more; each then shows once (file 4 twice when the
    // second import on purpose went through).
    for (const QString& log : logs) runCli(QStringList{"import", log} + on);
    Tallies expected;
    for (int f = 0; f < kFiles; ++f)
      for (auto it = perFile[std::size_t(f)].cbegin(); it != perFile[std::size_t(f)].cend(); ++it) {
        const int times = f == 3 ? 1 + again : 1;
        expected[it.key()].rows += times * it->rows;
        expected[it.key()].bytes += times * it->bytes;
      }
    const Tallies got = talliesOf({}, on);
    QStringList keys = expected.keys() + got.keys();
    keys.removeDuplicates();
    qint64 lost = 0, doubled = 0;
    for (const QString& k : keys) {
      const qint64 d = got.value(k).rows - expected.value(k).rows;
      (d < 0 ? lost : doubled) += std::abs(d);
      if (got.value(k).bytes != expected.value(k).bytes && d == 0) ++doubled;  // same rows, other bytes
    }
    // The groupings each count every row: a third of the differences is the rows.
    c.lost += lost / kGroupings.size();
    c.doubled += doubled / kGroupings.size();

    runCli(QStringList{"server-clean", "--min-age", "0"} + on);
    qint64 raw = 0;
    for (int s = 0; s < 2; ++s)
      raw += ask(shardUrl(server, s), QStringLiteral("SELECT count() FROM %1.WWW_shard").arg(database)).toLongLong();
    qint64 shown = 0;
    for (auto it = got.cbegin(); it != got.cend(); ++it)
      if (it.key().startsWith(kGroupings[0] + u'|')) shown += it->rows;
    c.hidden += std::max<qint64>(0, raw - shown);
    std::printf("round %d: faults %d, lost %lld, doubled %lld, hidden %lld, reads %lld (%lld partial), %.0f s\n", round,
                c.faults, lost / kGroupings.size(), doubled / kGroupings.size(), std::max<qint64>(0, raw - shown),
                c.reads, c.partialReads, double(clock.elapsed()) / 1000.0);
    std::fflush(stdout);
    for (int s = 0; s < 2; ++s) ask(shardUrl(server, s), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
  }
  std::printf("faults %d: rows lost %lld, rows doubled %lld, hidden rows left %lld, partial reads %lld of %lld\n",
              c.faults, c.lost, c.doubled, c.hidden, c.partialReads, c.reads);
  return c.lost == 0 && c.doubled == 0 && c.hidden == 0 && c.partialReads == 0 ? 0 : 1;
}
