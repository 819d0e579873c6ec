// Runs the analyzer's "名前を付けて保存" without its window, for the kill test:
//   robust_save_as WORK.mdb TARGET.mdb
// copies the loaded work database WORK.mdb to TARGET.mdb through the same code the menu
// command runs, answering Yes to the overwrite question. Exit status 0 when saved.

#include "analyzer/store/stored_db.h"
#include "tests/support/answering_prompter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fputs("usage: robust_save_as WORK.mdb TARGET.mdb\n", stderr);
    return 2;
  }
  AnsweringPrompter prompter(ui::ButtonAbort);
  PrompterScope scope(&prompter);
  Session session;
  session.dataState = 1;  // an import, not yet saved
  session.curDbPath = args[1];
  const SaveOutcome out = SaveDbAs(session, args[2]);
  for (const QString& line : prompter.seen) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  return out.kind == SaveOutcome::Saved ? 0 : 1;
}
