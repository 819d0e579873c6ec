#pragma once
// The subcommands of tavrin-cli. Each takes the arguments after its name and returns the
// exit status: 0 success, 1 nothing could be done, 2 a usage error.

#include "analyzer/output/csv_writer.h"

#include <QStringList>
#include <cstdio>

namespace cli {

enum Exit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

struct Command {
  const char* name;
  int (*run)(const QStringList& args);
  const char* usage;    // one line: the command and its arguments
  const char* summary;  // what it does
};

int runImport(const QStringList& args);
int runMerge(const QStringList& args);
int runQuery(const QStringList& args);
int runView(const QStringList& args);
int runTally(const QStringList& args);

// Writes one line to standard error, prefixed with the program's name.
void complain(const QString& text);
// Writes `text` as UTF-8 to `f`.
void printText(std::FILE* f, const QString& text);

// Writes `rs` as CSV to the standard stream `out` (query and view). Returns an empty text
// when every row reached the stream, else why not.
QString writeCsv(std::FILE* out, db::RecordSet& rs, const CsvOptions& options);

}  // namespace cli
