#include "convlog/file_pattern.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace convlog {
namespace {

char fold(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
  // Greedy match with one back-track point for the last "*".
  std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && fold(pattern[p]) == fold(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> expandLogFile(const std::string& arg, std::string& error) {
  namespace fs = std::filesystem;
  const std::size_t slash = arg.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : arg.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? arg : arg.substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string::npos) return {arg};

  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  if (ec) {
    error = arg + ": cannot read the folder (" + ec.message() + ")";
    return {};
  }
  for (const fs::directory_entry& e : it) {
    std::error_code fec;
    if (!e.is_regular_file(fec)) continue;
    const std::string name = e.path().filename().string();
    if (matchesPattern(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) error = arg + ": no file matches";
  for (std::string& n : names) n = dir + n;
  return names;
}

}  // namespace convlog
