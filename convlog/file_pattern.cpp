#include "convlog/file_pattern.h"

#include "platform/db/wildcard.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace convlog {
namespace {

QString nameText(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
  return db::fileNameMatches(nameText(pattern), nameText(name));
}

std::vector<std::string> expandLogFile(const std::string& arg, std::string& error) {
  namespace fs = std::filesystem;
  const std::size_t slash = arg.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : arg.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? arg : arg.substr(slash + 1);
  if (pattern.find_first_of("*?") == std::string::npos) return {arg};

  const db::WildcardPattern wanted(nameText(pattern), db::WildcardPattern::Syntax::FileName);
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
    if (wanted.matches(nameText(name))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) error = arg + ": no file matches";
  for (std::string& n : names) n = dir + n;
  return names;
}

}  // namespace convlog
