#pragma once
// "tally": a tally window's table for a view, as CSV on standard output.

#include "analyzer/cli/command_line.h"

#include <cstdio>

// Returns the exit code: 0 done, 1 the database or the tally failed, 2 a wrong command line.
int RunTallyCommand(const cli::Invocation& line, std::FILE* out = stdout, std::FILE* err = stderr);
