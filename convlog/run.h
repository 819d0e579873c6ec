#pragma once
// The whole program behind main(): parse, expand, convert each file, report.
// Exit status: 0 every line converted, 1 some lines left out or a file not converted,
// 2 a usage error.

#include "convlog/name_lookup.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace convlog {

enum ExitStatus { kAllConverted = 0, kSomeFailed = 1, kUsageError = 2 };

struct Environment {
  std::shared_ptr<Resolver> resolver;  // null: the system's
  std::chrono::milliseconds timeLimit = NameLookup::kTimeLimit;
  int threads = NameLookup::kThreads;
  std::string localZone;  // empty: this machine's standard offset
};

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Environment& env = {});

std::string versionText();
std::string helpText();

}  // namespace convlog
