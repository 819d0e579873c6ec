#pragma once
// "view": the rows a log list window would show, as CSV on standard output.

#include "analyzer/cli/command_line.h"

#include <cstdio>

// Returns the exit code: 0 done, 1 the database or the query failed, 2 a wrong command line.
int RunViewCommand(const cli::Invocation& line, std::FILE* out = stdout, std::FILE* err = stderr);
