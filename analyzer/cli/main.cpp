// tavrin-cli: the analyzer's import, merge, query, views and tallies for scripts and scheduled jobs.

#include "analyzer/cli/commands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

const cli::Command kCommands[] = {
    {"import", cli::runImport,
     "import -o OUT.mdb [--filter-mode N] [--exclude EXTS] [--homepage EXTS] [--time-zone ZONE] LOG...",
     "Reads log files (IIS log file format, W3C extended, NCSA common or combined, each also\n"
     "      gzip-compressed) into a new database OUT.mdb. Refused files and rows that do not\n"
     "      convert are skipped and reported on standard error (file, line and reason).\n"
     "      --filter-mode: 0 keep every line, 1 drop image files, 2 drop the extensions of\n"
     "      --exclude, 3 keep only the extensions of --homepage (default htm,html,asp,pl,cgi);\n"
     "      EXTS is a comma-separated list without dots. --time-zone: the zone W3C times (UTC)\n"
     "      are stored in, such as Asia/Tokyo (default: the analyzer's setting, else this\n"
     "      machine's zone)."},
    {"merge", cli::runMerge, "merge -o OUT.mdb DB...",
     "Joins the rows of several databases into a new database OUT.mdb; files that are not\n"
     "      the analyzer's databases are skipped and reported."},
    {"query", cli::runQuery, "query [--cp932] DB QUERY",
     "Runs one query in the analyzer's query language on DB (opened read-only) and prints\n"
     "      the result as CSV with a heading line: UTF-8, or the Japanese Windows code page\n"
     "      with --cp932."},
    {"view", cli::runView,
     "view [--cp932] DB --kind all|private|global|specified|errors [--pattern P] [--ok-only]\n"
     "      [--from YYYY/MM/DD --to YYYY/MM/DD] [--weekdays 1,7] [--target default|home|data|all|specified]\n"
     "      [--url P]",
     "Prints the rows the log list window shows for that view, newest first, as CSV with the\n"
     "      columns it shows, in UTF-8 or, with --cp932, the Japanese Windows code page, as\n"
     "      query does. Private patterns, the specified address, default documents,\n"
     "      home page extensions and the shown columns come from the settings; --pattern\n"
     "      (repeatable) replaces the private patterns, or gives the address for \"specified\"\n"
     "      (a leading NOT excludes it); --weekdays counts 1 Sunday to 7 Saturday."},
    {"tally", cli::runTally,
     "tally [--cp932] DB --report url|client-url|url-time [--bucket hour|date|weekday|month|quarter|year|day]\n"
     "      [--kind ...] [--pattern P] [--ok-only] [--from YYYY/MM/DD --to YYYY/MM/DD] [--weekdays 1,7]\n"
     "      [--target default|home|data|all|specified] [--url P]",
     "Prints the table a tally window shows for that view, as CSV with its heading line (the\n"
     "      weekday buckets named 日 to 土): url, requests per target URL, most first;\n"
     "      client-url, client address by target URL; url-time, target URL by time bucket\n"
     "      (--bucket; by default chosen from the days of the data, as the window does). The\n"
     "      view options are those of view; --kind defaults to all."},
};

void help(std::FILE* out) {
  std::fputs("usage: tavrin-cli COMMAND [ARGUMENTS]\n\ncommands:\n", out);
  for (const auto& c : kCommands) std::fprintf(out, "  %s\n      %s\n", c.usage, c.summary);
  std::fputs("\nexit status: 0 done, 1 nothing could be done, 2 usage error\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    help(stderr);
    return cli::ExitUsage;
  }
  const QString name = args.takeFirst();
  if (name == QStringLiteral("--help") || name == QStringLiteral("-h") || name == QStringLiteral("help")) {
    help(stdout);
    return cli::ExitOk;
  }
  for (const auto& c : kCommands) {
    if (name != QLatin1String(c.name)) continue;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
      std::printf("usage: tavrin-cli %s\n      %s\n", c.usage, c.summary);
      return cli::ExitOk;
    }
    return c.run(args);
  }
  cli::complain(QStringLiteral("unknown command ") + name);
  help(stderr);
  return cli::ExitUsage;
}
