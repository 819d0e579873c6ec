#pragma once
// Log file arguments: a name whose last part holds "*" or "?" stands for every file of
// its folder that matches, letters compared without regard to case, in name order.

#include <string>
#include <vector>

namespace convlog {

// Whether `name` matches `pattern` ("*" any run, "?" one character; "*.*" every name,
// with or without a dot), ignoring case.
bool matchesPattern(const std::string& pattern, const std::string& name);

// The files an argument names. A plain name is returned as it is, whether it exists or
// not; a pattern that matches nothing gives no file and sets `error`.
std::vector<std::string> expandLogFile(const std::string& arg, std::string& error);

}  // namespace convlog
