#pragma once
// The subcommands of tavrin-cli. Each returns the exit status: 0 success, 1 nothing could be done, 2 a usage error.

#include "analyzer/output/csv_writer.h"
#include "analyzer/store/server_import.h"

#include <QStringList>
#include <cstdio>

namespace cli {

enum Exit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

class Invocation;

// Each takes its command line as parsed by its table (command_line.h).
int runImport(const Invocation& line);
int runMerge(const Invocation& line);
int runQuery(const Invocation& line);
int runView(const Invocation& line);
int runTally(const Invocation& line);
int runServerInit(const Invocation& line);
int runServerClean(const Invocation& line);
int runReport(const Invocation& line);
// import --server.
int runServerImport(const Invocation& line);
// The end of a run into a server (an import, a merge): what it did or why it broke off,
// and the exit code.
int EndServerRun(const ServerImportReport& r, const QString& server, const QString& run, const QString& done);
// export: the rows of a view on a server into a new database.
int runExport(const Invocation& line);
// merge: with --server the databases go into the server, else runMerge.
int runServerMerge(const Invocation& line);

// Writes one line to standard error, prefixed with the program's name.
void complain(const QString& text);
// Writes `text` as UTF-8 to `f`.
void printText(std::FILE* f, const QString& text);

// Writes `rs` as CSV to the standard stream `out` (query and view). Returns an empty text
// when every row reached the stream, else why not.
QString writeCsv(std::FILE* out, db::RecordSet& rs, const CsvOptions& options);

}  // namespace cli
