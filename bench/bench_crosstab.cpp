// Tally benchmark: the cross tabs and the URL tally through the engine, each beside the
// same grouping run straight on SQLite over the same file, in the same run.
//
//   bench_crosstab [ROWS [CLIENTS [URLS [DAYS [DBFILE]]]]]
//       defaults 5000000 rows, 20000 client addresses, 2000 URLs, 60 days; the database is
//       written to DBFILE (default $TMPDIR/crosstab-ROWS.mdb) and reused when it exists.
//
// Prints one key=value line per figure:
//   sqlite_client_url_s      SELECT client, URL, COUNT(*) ... GROUP BY 1, 2 on SQLite, all rows read
//   cells                    its row count: the non-empty cells of the client x URL cross tab
//   crosstab_s               the client x URL cross tab through the engine, query to the
//                            texts of the first rows and columns a grid shows
//   crosstab_ratio           crosstab_s / sqlite_client_url_s
//   crosstab_peak_bytes      the growth of peak memory (VmHWM) during the cross tab
//   crosstab_bytes_per_cell  (crosstab_peak_bytes - 32 MiB) / cells
//   crosstab_one_pass_s      the same cross tab read in one pass (one core)
//   crosstab_grouped_s       the same cross tab computed from SQLite's grouped query (a cell
//                            expression the engine cannot count itself), for comparison
//   day_crosstab_s           URL x date ("Short Date" buckets) through the engine, best of 3
//   day_columns              its date columns
//   url_tally_sqlite_s / url_tally_engine_s / url_tally_ratio
//                            SELECT URL, COUNT(*) ... GROUP BY URL ORDER BY 2 DESC, 1 on SQLite
//                            and through the engine (a dynaset, as the tally window opens it),
//                            best of 5 each, taken in turn
//   weekday_hour_sqlite_s / weekday_hour_s / weekday_hour_ratio
//                            SELECT strftime('%w'), strftime('%H'), COUNT(*) ... GROUP BY 1, 2
//                            on SQLite, and the weekday and hour tally as "再実行" counts and
//                            averages it, best of 3 each, taken in turn

#include "analyzer/reports/weekday_hour.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/sqlite_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

long statusKib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
  return -1;
}

// Lets VmHWM start again from the current size.
void resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

void put(const char* key, double value) { std::printf("%s=%.3f\n", key, value); }
void putInt(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t next() {
    s += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  unsigned below(unsigned n) { return unsigned(next() % n); }
};

// Index i of n with probability proportional to 1 / (i + 1)^s.
struct Zipf {
  std::vector<double> cdf;
  Zipf(unsigned n, double s) {
    cdf.resize(n);
    double sum = 0;
    for (unsigned i = 0; i < n; ++i) cdf[i] = (sum += 1.0 / std::pow(double(i + 1), s));
    for (double& c : cdf) c /= sum;
  }
  unsigned pick(Rng& r) const { return unsigned(std::lower_bound(cdf.begin(), cdf.end(), r.unit()) - cdf.begin()); }
};

void writeDatabase(const QString& path, long long rows, unsigned clientCount, unsigned urlCount, int days) {
  Rng r(7);
  std::vector<std::string> clients, urls;
  char buf[96];
  for (unsigned i = 0; i < clientCount; ++i) {
    const unsigned kind = r.below(100);
    if (kind < 25) std::snprintf(buf, sizeof buf, "192.168.%u.%u", r.below(40), 1 + r.below(254));
    else if (kind < 35) std::snprintf(buf, sizeof buf, "10.%u.%u.%u", r.below(4), r.below(256), 1 + r.below(254));
    else std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", 11 + r.below(180), r.below(256), r.below(256), 1 + r.below(254));
    clients.push_back(buf);  // a repeated address only makes the set a little smaller
  }
  static const char* dirs[] = {"", "/products", "/news", "/support", "/img", "/cgi-bin", "/docs/manual", "/ja/about"};
  static const char* exts[] = {".htm", ".html", ".asp", ".gif", ".jpg", ".css", ".js", ".pdf"};
  for (unsigned i = 0; i < urlCount; ++i) {
    std::snprintf(buf, sizeof buf, "%s/page%u%s", dirs[r.below(8)], i, exts[r.below(8)]);
    urls.push_back(buf);
  }
  const Zipf clientPick(clientCount, 0.8), urlPick(urlCount, 0.9);

  using db::FieldType;
  const QVector<db::FieldDef> fields = {
      {QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"), FieldType::Text, 255}, {QStringLiteral("ﾕｰｻﾞ名"), FieldType::Text, 255},
      {QStringLiteral("接続日時"), FieldType::DateTime, 0},      {QStringLiteral("ｻｰﾋﾞｽﾀｲﾌﾟ"), FieldType::Text, 255},
      {QStringLiteral("ｻｰﾊﾞｺﾝﾋﾟｭｰﾀ名"), FieldType::Text, 255}, {QStringLiteral("ｻｰﾊﾞIPｱﾄﾞﾚｽ"), FieldType::Text, 50},
      {QStringLiteral("作業時間(ﾐﾘ秒)"), FieldType::Long, 0},    {QStringLiteral("受信ﾊﾞｲﾄ"), FieldType::Long, 0},
      {QStringLiteral("送信ﾊﾞｲﾄ"), FieldType::Long, 0},         {QStringLiteral("ｻｰﾋﾞｽ状態"), FieldType::Text, 128},
      {QStringLiteral("ｼｽﾃﾑ状態"), FieldType::Text, 50},         {QStringLiteral("操作内容"), FieldType::Text, 255},
      {QStringLiteral("対象URL"), FieldType::Text, 255},         {QStringLiteral("ﾊﾟﾗﾒｰﾀ"), FieldType::Text, 255},
  };
  QFile::remove(path);
  auto db = db::Database::create(path);
  db->createTable(QStringLiteral("WWW"), fields);
  auto app = db->appender(QStringLiteral("WWW"));
  db->beginTransaction();
  const double span = double(days) * 86400.0;
  char when[32];
  for (long long i = 0; i < rows; ++i) {
    const qint64 secs = qint64(double(i) * span / double(rows));
    const QDate d = QDate(2003, 1, 1).addDays(secs / 86400);
    const int t = int(secs % 86400);
    const int w = std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t / 3600, t / 60 % 60, t % 60);
    const std::string& client = clients[clientPick.pick(r)];
    const std::string& url = urls[urlPick.pick(r)];
    app->bindText(0, client.data(), int(client.size()));
    app->bindText(1, "-", 1);
    app->bindText(2, when, w);
    app->bindText(3, "W3SVC1", 6);
    app->bindText(4, "WEB1", 4);
    app->bindText(5, "192.168.1.2", 11);
    app->bindInt64(6, i % 500);
    app->bindInt64(7, 300 + i % 100);
    app->bindInt64(8, 4000 + i % 9000);
    app->bindText(9, "200(正常)", -1);
    app->bindText(10, i % 50 ? "0" : "64", i % 50 ? 1 : 2);
    app->bindText(11, "GET", 3);
    app->bindText(12, url.data(), int(url.size()));
    app->bindText(13, "-", 1);
    app->append();
  }
  db->commit();
  for (const char* c : {"接続日時", "対象URL", "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"}) db->createIndex(QStringLiteral("WWW"), QString::fromUtf8(c));
}

// Runs a query straight on SQLite and reads every row; returns seconds and the row count.
std::pair<double, long long> sqliteRun(sqlite3* db, const char* sql) {
  QElapsedTimer t;
  t.start();
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  long long rows = 0;
  std::size_t sink = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ++rows;
    sink += std::size_t(sqlite3_column_bytes(s, 0));
  }
  sqlite3_finalize(s);
  if (sink == std::size_t(-1)) std::puts("");
  return {t.nsecsElapsed() / 1e9, rows};
}

// What a grid does before it shows anything: the captions, the row count, and the texts of
// the rows and columns that fit on the screen.
void firstScreen(db::RecordSet& rs, QString& sink) {
  for (int c = 0; c < rs.fieldCount(); ++c) sink += rs.fieldName(c).left(1);
  sink += QString::number(rs.recordCount());
  rs.moveFirst();
  for (int r = 0; r < 40 && !rs.eof(); ++r, rs.moveNext())
    for (int c = 0; c < std::min(rs.fieldCount(), 20); ++c) sink += rs.text(c);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long long rows = argc > 1 ? std::atoll(argv[1]) : 5000000;
  const unsigned clients = argc > 2 ? unsigned(std::atoi(argv[2])) : 20000;
  const unsigned urls = argc > 3 ? unsigned(std::atoi(argv[3])) : 2000;
  const int days = argc > 4 ? std::atoi(argv[4]) : 60;
  const QString path = argc > 5 ? QString::fromLocal8Bit(argv[5])
                                : QDir::tempPath() + QStringLiteral("/crosstab-%1-%2-%3-%4.mdb")
                                                         .arg(rows).arg(clients).arg(urls).arg(days);
  putInt("rows", rows);
  if (!QFileInfo::exists(path)) {
    QElapsedTimer t;
    t.start();
    writeDatabase(path, rows, clients, urls, days);
    put("write_db_s", t.nsecsElapsed() / 1e9);
  }
  std::printf("db=%s\n", qPrintable(path));

  sqlite3* lite = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
  // Warm the file cache so that neither side pays for the first read.
  sqliteRun(lite, "SELECT count(ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ), count(対象URL), count(接続日時) FROM WWW");

  // BENCH_ENGINE_ONLY leaves SQLite's slow grouping out (for profiling the engine).
  const bool engineOnly = qEnvironmentVariableIsSet("BENCH_ENGINE_ONLY");
  const auto [clientUrlS, cells] =
      engineOnly ? std::pair<double, long long>{1.0, 0}
                 : sqliteRun(lite, "SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 対象URL, COUNT(*) FROM WWW GROUP BY 1, 2");
  put("sqlite_client_url_s", clientUrlS);
  putInt("cells", cells);

  auto db = db::Database::open(path, db::OpenMode::ReadOnlyShared);
  QString sink;
  const QString clientUrl = QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY "
      "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ ORDER BY ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ PIVOT 対象URL;");
  {
    const long before = statusKib("VmRSS:");
    resetPeak();
    QElapsedTimer t;
    t.start();
    auto rs = db->openRecordSet(clientUrl, db::RecordSetKind::Dynaset);
    firstScreen(*rs, sink);
    const double s = t.nsecsElapsed() / 1e9;
    const long peak = statusKib("VmHWM:") - before;
    put("crosstab_s", s);
    put("crosstab_ratio", s / clientUrlS);
    putInt("crosstab_rows", rs->recordCount());
    putInt("crosstab_columns", rs->fieldCount());
    putInt("crosstab_peak_bytes", peak * 1024LL);
    put("crosstab_bytes_per_cell", cells ? (peak * 1024.0 - 32.0 * 1048576.0) / double(cells) : 0.0);
  }
  {
    // The same in one pass, without the second half counted on another core.
    db::detail::setCrossTabSplitRows(std::numeric_limits<std::int64_t>::max());
    QElapsedTimer t;
    t.start();
    auto rs = db->openRecordSet(clientUrl, db::RecordSetKind::Dynaset);
    firstScreen(*rs, sink);
    put("crosstab_one_pass_s", t.nsecsElapsed() / 1e9);
    db::detail::setCrossTabSplitRows(200000);
  }
  if (!qEnvironmentVariableIsSet("BENCH_SKIP_GROUPED")) {
    QString grouped = clientUrl;
    grouped.replace(QStringLiteral("TRANSFORM COUNT(接続日時) AS"), QStringLiteral("TRANSFORM COUNT(接続日時) + 0 AS"));
    QElapsedTimer t;
    t.start();
    auto rs = db->openRecordSet(grouped, db::RecordSetKind::Dynaset);
    firstScreen(*rs, sink);
    put("crosstab_grouped_s", t.nsecsElapsed() / 1e9);
  }

  {
    const auto [dayS, dayCells] =
        engineOnly ? std::pair<double, long long>{1.0, 0}
                   : sqliteRun(lite, "SELECT 対象URL, strftime('%Y/%m/%d', 接続日時), COUNT(*) FROM WWW GROUP BY 1, 2");
    put("sqlite_url_day_s", dayS);
    double best = 1e9;
    int columns = 0;
    for (int run = 0; run < 3; ++run) {
      QElapsedTimer t;
      t.start();
      auto rs = db->openRecordSet(QStringLiteral(
          "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY 対象URL "
          "ORDER BY 対象URL PIVOT Format(接続日時,'Short Date')"),
          db::RecordSetKind::Dynaset);
      firstScreen(*rs, sink);
      const double s = t.nsecsElapsed() / 1e9;
      put(("day_crosstab_run" + std::to_string(run + 1) + "_s").c_str(), s);
      best = std::min(best, s);
      columns = rs->fieldCount() - 2;
    }
    put("day_crosstab_s", best);
    putInt("day_columns", columns);
    putInt("day_cells", dayCells);
  }
  {
    QElapsedTimer t;
    t.start();
    auto rs = db->openRecordSet(QStringLiteral(
        "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY 対象URL "
        "ORDER BY 対象URL PIVOT DatePart('w', 接続日時)"),
        db::RecordSetKind::Dynaset);
    firstScreen(*rs, sink);
    put("weekday_crosstab_s", t.nsecsElapsed() / 1e9);
  }

  {
    // Both sides in turn, five times, the best of each: a short run is at the mercy of
    // whatever else the machine does.
    double liteS = 1e9, s = 1e9;
    long long n = 0;
    for (int run = 0; run < 5; ++run) {
      const auto [oneLite, rows] = sqliteRun(lite, "SELECT 対象URL, COUNT(*) FROM WWW GROUP BY 対象URL ORDER BY 2 DESC, 1");
      liteS = std::min(liteS, oneLite);
      n = rows;
      QElapsedTimer t;
      t.start();
      auto rs = db->openRecordSet(
          QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW  GROUP BY 対象URL order by 2 desc,1;"),
          db::RecordSetKind::Dynaset);
      firstScreen(*rs, sink);
      s = std::min(s, t.nsecsElapsed() / 1e9);
    }
    put("url_tally_sqlite_s", liteS);
    put("url_tally_engine_s", s);
    put("url_tally_ratio", s / liteS);
    putInt("url_tally_rows", n);
  }
  {
    // The weekday and hour tally of the whole table, counted and averaged as "再実行"
    // does, beside SQLite's own weekday x hour grouping; best of 3 each, in turn.
    double liteS = 1e9, s = 1e9;
    for (int run = 0; run < 3; ++run) {
      liteS = std::min(liteS, sqliteRun(lite, "SELECT strftime('%w', 接続日時), strftime('%H', 接続日時), COUNT(*) "
                                              "FROM WWW GROUP BY 1, 2").first);
      QElapsedTimer t;
      t.start();
      WeekdayHourTally tally = CountWeekdayHour(*db, QString());
      AverageWeekdayHour(tally, days);
      for (double v : tally.hour) sink += ChartValueText(v);
      s = std::min(s, t.nsecsElapsed() / 1e9);
    }
    put("weekday_hour_sqlite_s", liteS);
    put("weekday_hour_s", s);
    put("weekday_hour_ratio", s / liteS);
  }
  sqlite3_close(lite);
  std::printf("sink=%lld\n", (long long)sink.size());
  return 0;
}
