#include "convlog/name_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace convlog {

bool isNumericAddress(std::string_view text) {
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
  char buf[INET6_ADDRSTRLEN];
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = 0;
  unsigned char addr[sizeof(in6_addr)];
  return inet_pton(AF_INET, buf, addr) == 1 || inet_pton(AF_INET6, buf, addr) == 1;
}

std::optional<std::string> SystemResolver::nameOf(const std::string& address) {
  sockaddr_storage ss{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    len = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    len = sizeof(sockaddr_in6);
  } else {
    return std::nullopt;
  }
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return std::nullopt;
  return std::string(host);
}

const std::string* NameCache::find(const std::string& address) {
  const auto it = map_.find(address);
  if (it == map_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  return &it->second->second;
}

void NameCache::put(const std::string& address, const std::string& name) {
  if (capacity_ == 0) return;
  if (const auto it = map_.find(address); it != map_.end()) {
    it->second->second = name;
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  if (map_.size() >= capacity_) {
    map_.erase(order_.back().first);
    order_.pop_back();
  }
  order_.emplace_front(address, name);
  map_.emplace(order_.front().first, order_.begin());
}

// Workers and the jobs they share. Workers are detached: one stuck in a lookup that
// never returns must not hold up the end of the program, so they own the state with
// the caller and leave when told to stop or when their abandoned job finally returns.
struct NameLookup::Shared {
  struct Job {
    std::string address;
    std::optional<std::string> answer;
    enum State { Queued, Running, Done, Abandoned } state = Queued;
    std::chrono::steady_clock::time_point started;
  };

  std::shared_ptr<Resolver> resolver;
  std::mutex m;
  std::condition_variable work, done;
  std::deque<std::shared_ptr<Job>> queue;
  std::vector<std::shared_ptr<Job>> running;
  std::size_t pending = 0;  // jobs of the current call neither answered nor given up
  int workers = 0;
  bool stop = false;

  static void run(std::shared_ptr<Shared> s) {
    std::unique_lock lock(s->m);
    for (;;) {
      s->work.wait(lock, [&] { return s->stop || !s->queue.empty(); });
      if (s->stop) break;
      std::shared_ptr<Job> job = std::move(s->queue.front());
      s->queue.pop_front();
      job->state = Job::Running;
      job->started = std::chrono::steady_clock::now();
      s->running.push_back(job);
      lock.unlock();
      std::optional<std::string> answer;
      try {
        answer = s->resolver->nameOf(job->address);
      } catch (...) {
      }
      lock.lock();
      if (job->state == Job::Abandoned) break;  // a new worker has taken this one's place
      job->answer = std::move(answer);
      job->state = Job::Done;
      --s->pending;
      std::erase(s->running, job);
      s->done.notify_all();
    }
    --s->workers;
  }

  void startWorker(const std::shared_ptr<Shared>& self) {
    ++workers;
    std::thread(run, self).detach();
  }
};

NameLookup::NameLookup(std::shared_ptr<Resolver> resolver, std::size_t cacheSize, int threads,
                       std::chrono::milliseconds timeLimit)
    : shared_(std::make_shared<Shared>()), cache_(cacheSize), timeLimit_(timeLimit) {
  shared_->resolver = std::move(resolver);
  std::lock_guard lock(shared_->m);
  for (int i = 0; i < std::max(1, threads); ++i) shared_->startWorker(shared_);
}

NameLookup::~NameLookup() {
  std::lock_guard lock(shared_->m);
  shared_->stop = true;
  shared_->work.notify_all();
}

void NameLookup::resolve(const std::vector<std::string>& addresses, NameMap& out) {
  using Job = Shared::Job;
  std::vector<std::shared_ptr<Job>> jobs;
  for (const std::string& a : addresses) {
    if (out.count(a)) continue;
    if (const std::string* name = cache_.find(a)) {
      out.emplace(a, *name);
    } else if (!isNumericAddress(a)) {
      out.emplace(a, a);
    } else {
      auto job = std::make_shared<Job>();
      job->address = a;
      jobs.push_back(job);
      out.emplace(a, a);  // until answered; also keeps duplicates out
    }
  }
  if (jobs.empty()) return;
  Shared& s = *shared_;
  std::unique_lock lock(s.m);
  for (const auto& j : jobs) s.queue.push_back(j);
  lookups_ += jobs.size();
  s.work.notify_all();
  s.pending = jobs.size();
  while (s.pending > 0) {
    // Give up on lookups past the limit; a fresh worker takes the place of each.
    const auto now = std::chrono::steady_clock::now();
    auto wake = now + timeLimit_;
    for (std::size_t i = 0; i < s.running.size();) {
      const auto& j = s.running[i];
      if (now - j->started >= timeLimit_) {
        j->state = Job::Abandoned;
        --s.pending;
        ++timedOut_;
        s.running.erase(s.running.begin() + std::ptrdiff_t(i));
        s.startWorker(shared_);
      } else {
        wake = std::min(wake, j->started + timeLimit_);
        ++i;
      }
    }
    s.done.wait_until(lock, wake);
  }
  lock.unlock();
  for (const auto& j : jobs) {
    const std::string& name = j->answer && !j->answer->empty() ? *j->answer : j->address;
    out[j->address] = name;
    cache_.put(j->address, name);
  }
}

}  // namespace convlog
