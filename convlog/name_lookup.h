#pragma once
// Host names for client addresses. Lookups go through a Resolver (the system's reverse
// lookup in the program, a table in tests), run on many threads at once so that slow
// answers overlap, and are remembered in a cache of a fixed number of names. A lookup
// that fails or takes longer than the time limit leaves the address as it is.

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace convlog {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
// Address -> what to write in its place (its name, or itself).
using NameMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

class Resolver {
 public:
  virtual ~Resolver() = default;
  // The host name of a numeric address, or nothing. May block; called from many threads.
  virtual std::optional<std::string> nameOf(const std::string& address) = 0;
};

// getnameinfo with NI_NAMEREQD: only a real name counts as an answer.
class SystemResolver : public Resolver {
 public:
  std::optional<std::string> nameOf(const std::string& address) override;
};

// Whether the text is a numeric IPv4 or IPv6 address (only those are looked up).
bool isNumericAddress(std::string_view text);

// The last `capacity` answers, the least recently used dropped first.
class NameCache {
 public:
  explicit NameCache(std::size_t capacity) : capacity_(capacity) {}
  const std::string* find(const std::string& address);
  void put(const std::string& address, const std::string& name);
  std::size_t size() const { return map_.size(); }

 private:
  using Entry = std::pair<std::string, std::string>;
  std::size_t capacity_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> map_;
};

class NameLookup {
 public:
  static constexpr int kThreads = 64;
  static constexpr std::chrono::milliseconds kTimeLimit{2000};

  NameLookup(std::shared_ptr<Resolver> resolver, std::size_t cacheSize, int threads = kThreads,
             std::chrono::milliseconds timeLimit = kTimeLimit);
  ~NameLookup();
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // Answers for a set of addresses: cached ones at once, the others looked up together.
  // Every address gets an entry: its name, or itself when it has none.
  void resolve(const std::vector<std::string>& addresses, NameMap& out);

  std::size_t lookups() const { return lookups_; }    // resolver calls made
  std::size_t timedOut() const { return timedOut_; }  // of which given up on

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  NameCache cache_;
  std::chrono::milliseconds timeLimit_;
  std::size_t lookups_ = 0, timedOut_ = 0;
};

}  // namespace convlog
