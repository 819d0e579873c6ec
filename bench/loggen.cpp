// Writes a synthetic server log for benchmarks: loggen LINES SEED OUTPUT
//
// The log looks like a busy site: a few thousand URLs whose popularity falls off
// steeply, private and global clients (a few IPv6), a daily rhythm with quiet nights,
// some failed requests, byte counts above 2^31 now and then, and parameters that hold
// commas. Lines end in CR LF and carry the format's closing comma.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rng {
  std::uint64_t s;
  // The seed is scrambled into the state, so the whole log depends only on SEED.
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t next() {
    s += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // The top 53 bits are scaled by 1/2^53 into [0, 1).
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  unsigned below(unsigned n) { return unsigned(next() % n); }
};

// Picks index i of n with probability proportional to 1 / (i + 1)^s.
struct Zipf {
  // cdf holds the normalised running sum of the weights, so its last entry is 1.
  std::vector<double> cdf;
  Zipf(unsigned n, double s) {
    cdf.resize(n);
    double sum = 0;
    for (unsigned i = 0; i < n; ++i) cdf[i] = (sum += 1.0 / std::pow(double(i + 1), s));
    for (double& c : cdf) c /= sum;
  }
  unsigned pick(Rng& r) const {
    // lower_bound finds the first entry at or above the draw. For example, with n = 3 and s = 1
    // the cdf is about 0.545, 0.818, 1, so a draw of 0.6 picks index 1.
    return unsigned(std::lower_bound(cdf.begin(), cdf.end(), r.unit()) - cdf.begin());
  }
};

std::vector<std::string> makeUrls(Rng& r, unsigned n) {
  static const char* dirs[] = {"", "/products", "/news", "/support", "/img", "/images", "/cgi-bin", "/shop/cart",
                               "/docs/manual", "/ja/about"};
  static const char* exts[] = {".htm", ".html", ".asp", ".gif", ".jpg", ".png", ".css", ".js", ".cgi", ".pdf"};
  static const unsigned extWeight[] = {20, 10, 15, 18, 12, 5, 6, 6, 4, 4};
  // The four fixed URLs sit at the lowest indices, so the Zipf pick makes them the most requested.
  std::vector<std::string> urls = {"/", "/index.htm", "/Default.htm", "/favicon.ico"};
  while (urls.size() < n) {
    unsigned w = r.below(100), e = 0;
    while (w >= extWeight[e]) w -= extWeight[e++];
    std::string u = dirs[r.below(10)];
    // Page numbers are drawn at random, so the same URL can appear more than once in the list.
    u += "/page" + std::to_string(r.below(100000)) + exts[e];
    urls.push_back(u);
  }
  return urls;
}

std::vector<std::string> makeClients(Rng& r, unsigned n) {
  std::vector<std::string> out;
  char buf[64];
  for (unsigned i = 0; i < n; ++i) {
    // Out of 100 draws, 25 give 192.168 addresses, 10 give 10.x addresses, 3 give IPv6 addresses
    // in the documentation prefix, and the remaining 62 give other IPv4 addresses.
    const unsigned kind = r.below(100);
    if (kind < 25)
      std::snprintf(buf, sizeof buf, "192.168.%u.%u", r.below(8), 1 + r.below(254));
    else if (kind < 35)
      std::snprintf(buf, sizeof buf, "10.%u.%u.%u", r.below(4), r.below(256), 1 + r.below(254));
    else if (kind < 38)
      std::snprintf(buf, sizeof buf, "2001:db8:%x::%x", r.below(65536), 1 + r.below(65535));
    else
      std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", 11 + r.below(180), r.below(256), r.below(256), 1 + r.below(254));
    out.push_back(buf);
  }
  return out;
}

// Requests per hour of day, relative: quiet at night, busy in office hours.
double hourWeight(int h) { return 0.15 + std::pow(std::sin((h - 3) * 3.14159265 / 24.0), 4.0) * 1.85; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: loggen LINES SEED OUTPUT\n");
    return 2;
  }
  const long long lines = std::atoll(argv[1]);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out) {
    std::perror(argv[3]);
    return 1;
  }
  // A 1 MiB static buffer makes the output fully buffered, so the many small writes become a few
  // large ones.
  static char obuf[1 << 20];
  std::setvbuf(out, obuf, _IOFBF, sizeof obuf);

  Rng r(seed);
  // The URLs and clients are drawn first from the same generator, so a given SEED always yields
  // the same lists.
  const std::vector<std::string> urls = makeUrls(r, 3000);
  const std::vector<std::string> clients = makeClients(r, 8000);
  const Zipf urlPick(unsigned(urls.size()), 1.1), clientPick(unsigned(clients.size()), 0.9);
  static const char* users[] = {"DOMAIN\\tanaka", "DOMAIN\\suzuki", "sato", "ADMIN\\Web Master"};
  static const char* ops[] = {"GET", "GET", "GET", "GET", "GET", "GET", "POST", "HEAD"};

  // About 120,000 requests a day, spread by hour.
  const double perDay = 120000;
  double weights = 0;
  for (int h = 0; h < 24; ++h) weights += hourWeight(h);
  long long t = 0;  // seconds since 2001-03-20 00:00:00
  int year = 2001, month = 3, day = 20;
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double carry = 0;
  char line[1024];
  for (long long i = 0; i < lines; ++i) {
    const int hour = int(t % 86400 / 3600);
    // The mean gap is the day's seconds over the requests expected in this hour, and 2 * unit()
    // has a mean of 1. With even hours the gap is 86400 / 120000 = 0.72 s.
    carry += 86400.0 * weights / 24.0 / (perDay * hourWeight(hour)) * 2.0 * r.unit();
    // Only whole seconds move t forward, so several requests can share one timestamp while the
    // fraction stays in carry.
    while (carry >= 1) {
      carry -= 1;
      // Each time t crosses a day the calendar date advances, with February given 29 days in years
      // divisible by 4.
      if (++t % 86400 == 0) {
        const int last = mdays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (++day > last) {
          day = 1;
          if (++month > 12) {
            month = 1;
            ++year;
          }
        }
      }
    }
    const int sec = int(t % 86400);
    // Out of 1000 draws, 80 give 304, 30 give 404, 10 give 302, 5 each give 500, 401 and 206, and
    // the remaining 865 give 200.
    const unsigned statusDraw = r.below(1000);
    const char* status = "200";
    const char* winStatus = "0";
    if (statusDraw < 80) status = "304";
    else if (statusDraw < 110) { status = "404"; winStatus = "2"; }
    else if (statusDraw < 120) status = "302";
    else if (statusDraw < 125) { status = "500"; winStatus = "64"; }
    else if (statusDraw < 130) { status = "401"; winStatus = "5"; }
    else if (statusDraw < 135) status = "206";
    const std::string& url = urls[urlPick.pick(r)];
    std::string params = "-";
    const unsigned p = r.below(100);
    // Only .asp and .cgi URLs get parameters, and the "q=" form puts commas inside a field.
    if (url.find(".asp") != std::string::npos || url.find(".cgi") != std::string::npos) {
      if (p < 40) params = "id=" + std::to_string(r.below(5000)) + "&lang=ja";
      else if (p < 55) params = "q=a,b,c&page=" + std::to_string(r.below(20));
    }
    // About one request in 100,000 reports over 3,000,000,000 bytes sent, which is more than 2^31.
    const unsigned long long bytesOut =
        r.below(100000) == 0 ? 3000000000ULL + r.below(1000000) : (unsigned long long)(r.below(60000) + 200);
    const int yy = year % 100;
    // The date is written month/day/two-digit year, and the line ends with a trailing comma and CR
    // LF.
    const int n = std::snprintf(
        line, sizeof line, "%s, %s, %d/%d/%02d, %d:%02d:%02d, W3SVC1, WEB1, 192.168.1.2, %u, %u, %llu, %s, %s, %s, %s, %s,\r\n",
        clients[clientPick.pick(r)].c_str(), r.below(20) == 0 ? users[r.below(4)] : "-", month, day, yy, sec / 3600,
        sec / 60 % 60, sec % 60, r.below(3000), 150 + r.below(800), bytesOut, status, winStatus, ops[r.below(8)],
        url.c_str(), params.c_str());
    std::fwrite(line, 1, size_t(n), out);
  }
  // Checking fclose reports write errors that only surface when the buffer is flushed.
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
