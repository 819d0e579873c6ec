#pragma once
// "view": the rows a log list window would show, as CSV on standard output.

#include <QStringList>
#include <cstdio>

// `args` are the words after "view". Returns the exit code: 0 done, 1 the database or
// the query failed, 2 a wrong command line.
int RunViewCommand(const QStringList& args, std::FILE* out = stdout, std::FILE* err = stderr);
