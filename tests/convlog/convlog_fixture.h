#pragma once
// Runs convlog in a test folder and reads back what it wrote. Names come from a table,
// never from the network; one address may be told to answer slowly.

#include "convlog/run.h"
#include "tests/support/test_env.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace convlog_test {

class TableResolver : public convlog::Resolver {
 public:
  explicit TableResolver(std::map<std::string, std::string> names, std::string slow = {},
                         std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : names_(std::move(names)), slow_(std::move(slow)), delay_(delay) {}
  std::optional<std::string> nameOf(const std::string& address) override {
    {
      std::lock_guard lock(m_);
      asked_.push_back(address);
    }
    if (address == slow_) std::this_thread::sleep_for(delay_);
    const auto it = names_.find(address);
    if (it == names_.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::string> asked() {
    std::lock_guard lock(m_);
    return asked_;
  }

 private:
  std::map<std::string, std::string> names_;
  std::string slow_;
  std::chrono::milliseconds delay_;
  std::mutex m_;
  std::vector<std::string> asked_;
};

struct Result {
  int status = -1;
  std::string out, err;
};

inline std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::istringstream in(text);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

inline Result runConvlog(const std::vector<std::string>& args, convlog::Environment env = {}) {
  if (env.localZone.empty()) env.localZone = "+0900";
  if (!env.resolver)
    env.resolver = std::make_shared<TableResolver>(std::map<std::string, std::string>{{"192.168.1.5", "www1.example.jp"}});
  std::ostringstream out, err;
  Result r;
  r.status = convlog::run(args, out, err, env);
  r.out = out.str();
  r.err = err.str();
  return r;
}

inline std::string readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll().toStdString();
}

inline std::vector<std::string> readLines(const QString& path) {
  std::vector<std::string> lines;
  std::istringstream in(readText(path));
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  return lines;
}

}  // namespace convlog_test
