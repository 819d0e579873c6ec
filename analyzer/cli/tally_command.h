#pragma once
// "tally": a tally window's table for a view, as CSV on standard output.

#include <QStringList>
#include <cstdio>

// `args` are the words after "tally". Returns the exit code: 0 done, 1 the database or
// the tally failed, 2 a wrong command line.
int RunTallyCommand(const QStringList& args, std::FILE* out = stdout, std::FILE* err = stderr);
