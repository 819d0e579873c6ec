// Engine figures over a large WWW table: append speed, index build, and how fast a
// dynaset view over all rows shows its first rows, counts them all and jumps to the end.
//
//   engine_bench [rows] [folder]     (default 5000000 rows in $TMPDIR or /tmp)
//
// Every figure is printed as "engine <name> <value> <unit>".

#include "platform/db/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long rssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void report(const char* name, double value, const char* unit) { std::printf("engine %-28s %12.3f %s\n", name, value, unit); }

const char* const kUrls[] = {"/index.htm", "/default.asp", "/img/logo.gif", "/cgi-bin/search.pl", "/data/report.pdf",
                             "/news/2003/01.html", "/css/site.css", "/js/menu.js"};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 5000000;
  // The run's files go in a fresh folder made from this template, under the folder given as the
  // second argument or else under the system's temporary path.
  QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/engine-bench-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/engine-bench-XXXXXX"));
  // Setting ENGINE_BENCH_KEEP keeps the folder and its log.mdb after the run, so the file can be
  // looked at or reused.
  tmp.setAutoRemove(!qEnvironmentVariableIsSet("ENGINE_BENCH_KEEP"));
  const QString path = tmp.path() + QStringLiteral("/log.mdb");
  std::printf("engine file %s\n", qPrintable(path));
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

  QElapsedTimer t;
  t.start();
  {
    auto db = db::Database::create(path);
    db->createTable(QStringLiteral("WWW"), fields);
    auto app = db->appender(QStringLiteral("WWW"));
    db->beginTransaction();
    char client[32], when[32];
    for (qint64 i = 0; i < rows; ++i) {
      // The third part of the address cycles with i % 200 and the fourth with i / 200 % 250; for
      // example, row 401 gets 192.168.1.2.
      const int c = std::snprintf(client, sizeof client, "192.168.%d.%d", int(i % 200), int(i / 200 % 250));
      const qint64 s = i * 6;  // one request every 6 seconds from 2003-01-01
      // Each month is cut to 28 days (2419200 s), so every generated date is valid and the year
      // stays 2003; for example, i = 403200 gives s = 2419200, which prints as 2003-02-01
      // 00:00:00.
      const int w = std::snprintf(when, sizeof when, "2003-%02d-%02d %02d:%02d:%02d", int(s / 2419200 % 12) + 1,
                                  int(s / 86400 % 28) + 1, int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
      const char* url = kUrls[i % 8];
      app->bindText(0, client, c);
      app->bindText(1, "-", 1);
      app->bindText(2, when, w);
      app->bindText(3, "W3SVC1", 6);
      app->bindText(4, "WEBSRV", 6);
      app->bindText(5, "192.168.0.1", 11);
      app->bindInt64(6, i % 500);
      app->bindInt64(7, 300 + i % 100);
      app->bindInt64(8, 4000 + i % 9000);
      app->bindText(9, "200(正常)", -1);
      // The length is 1 + (i % 50 == 0): it is 2 for "64" on every fiftieth row and 1 for "0" on
      // the rest.
      app->bindText(10, i % 50 ? "0" : "64", 1 + (i % 50 == 0));
      app->bindText(11, "GET", 3);
      app->bindText(12, url, int(strlen(url)));
      app->bindText(13, "-", 1);
      app->append();
    }
    db->commit();
    const double secs = t.nsecsElapsed() / 1e9;
    report("append_rows", double(rows), "rows");
    report("append_seconds", secs, "s");
    report("append_rate", rows / secs, "rows/s");

    t.restart();
    // All three indexes are built after the rows are in, and their build is timed on its own.
    for (const char* c : {"接続日時", "対象URL", "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"}) db->createIndex(QStringLiteral("WWW"), QString::fromUtf8(c));
    report("index_seconds", t.nsecsElapsed() / 1e9, "s");
  }
  report("file_size", QFile(path).size() / 1048576.0, "MiB");

  auto db = db::Database::open(path);
  const QString views[] = {QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;"),
                           QStringLiteral("SELECT * FROM WWW WHERE ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '192.168.1*' ORDER BY 接続日時 DESC;")};
  const char* labels[] = {"all", "like"};
  for (int v = 0; v < 2; ++v) {
    const long rssBefore = rssKiB();
    t.restart();
    auto rs = db->openRecordSet(views[v], db::RecordSetKind::Dynaset);
    QString sink;
    // Reading each field's text into sink puts the cost of fetching and converting the first 50
    // rows into the timing.
    for (int r = 0; r < 50 && !rs->eof(); ++r, rs->moveNext())
      for (int c = 0; c < rs->fieldCount(); ++c) sink += rs->text(c);
    const std::string name = std::string(labels[v]);
    report((name + "_first_50_rows").c_str(), t.nsecsElapsed() / 1e6, "ms");
    // Keys are fetched 65,536 per call until fetchMoreKeys returns true, and only then is the
    // count reported.
    while (!rs->fetchMoreKeys(1 << 16)) {}
    report((name + "_full_count").c_str(), t.nsecsElapsed() / 1e6, "ms");
    report((name + "_rows").c_str(), double(rs->recordCount()), "rows");
    t.restart();
    rs->moveLast();
    sink += rs->text(2);
    report((name + "_jump_to_last").c_str(), t.nsecsElapsed() / 1e6, "ms");
    const long grown = rssKiB() - rssBefore;
    // The memory growth in KiB is turned into bytes per row; when the view is empty the figure is
    // 0, so nothing is divided by zero.
    report((name + "_bytes_per_row").c_str(), rs->recordCount() ? grown * 1024.0 / rs->recordCount() : 0, "B");
  }

  {
    // A header click on a column without an index: the whole view is sorted before the
    // first row shows.
    auto rs = db->openRecordSet(views[0], db::RecordSetKind::Dynaset);
    t.restart();
    // The sort is on a column without an index, and reading the first row's text is part of the
    // timed span.
    auto sorted = rs->resorted(QStringLiteral("[作業時間(ﾐﾘ秒)] desc"));
    const QString first = sorted->text(6);
    report("unindexed_sort_first_row", t.nsecsElapsed() / 1e6, "ms");
  }

  t.restart();
  // The tally and the hour cross tab are timed only to their opening; none of their rows are read.
  auto tally = db->openRecordSet(
      QStringLiteral("SELECT 対象URL, COUNT(*) AS ｱｸｾｽ数 FROM WWW  GROUP BY 対象URL order by 2 desc,1;"));
  report("url_tally", t.nsecsElapsed() / 1e6, "ms");
  t.restart();
  auto cross = db->openRecordSet(QStringLiteral(
      "TRANSFORM COUNT(接続日時) AS 値 SELECT 対象URL, COUNT(接続日時) AS [ｱｸｾｽ集計] FROM WWW  GROUP BY 対象URL "
      "ORDER BY 対象URL PIVOT DatePart('h', 接続日時)"));
  report("hour_cross_tab", t.nsecsElapsed() / 1e6, "ms");
  report("hour_cross_tab_columns", cross->fieldCount(), "columns");
  return 0;
}
