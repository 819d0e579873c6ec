// tavrin-cli: the analyzer's import, merge, query, views and tallies for scripts and scheduled jobs.

#include "analyzer/cli/command_line.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return cli::runCommandLine(app.arguments().mid(1));
}
