/*
 * Reads and writes the NCSA common log line. parseNcsaLine walks a line left to right (client,
 * user, bracketed time stamp, quoted request, status, byte count) and fills a Request whose views
 * point into the line, or into r.unescaped when the request held escapes. appendNcsaLine goes the
 * other way, writing a Request as one line. The month table serves both: the parser matches names
 * against it and the writer takes them through monthName.
 */
#include "logformats/ncsa_line.h"

#include "logformats/iis_line.h"

#include <cstring>

namespace logformats {
namespace {

// Indexed by month - 1; names are matched exactly, so "jan" or "JAN" does not read.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads n decimal digits starting at `at` into v, e.g. "07/Mar" at 0 with n 2 gives 7; false when
// the digits run past the end or any character is not a digit, and v may then hold a partial
// value.
bool digitsAt(std::string_view s, std::size_t at, std::size_t n, int& v) {
  if (at + n > s.size()) return false;
  v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

// "" and "-" are accepted before convertNumber is asked, so a missing byte count reads.
bool numberOrDash(std::string_view text) {
  std::int64_t v = 0;
  return text.empty() || text == "-" || convertNumber(text, v);
}

const char* monthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : "???"; }

bool parseNcsaLine(std::string_view line, Request& r, std::string& reason) {
  // Every field is reset, but the unescape buffer is moved out and back so its allocation is
  // reused from line to line.
  std::string scratch = std::move(r.unescaped);
  r = Request();
  r.unescaped = std::move(scratch);
  r.unescaped.clear();
  line = trimBlanks(line);
  const std::size_t b1 = line.find(' ');
  const std::size_t open = line.find(" [");
  if (b1 == std::string_view::npos || open == std::string_view::npos || open < b1) {
    reason = "no time stamp in [ ]";
    return false;
  }
  r.client = line.substr(0, b1);
  // ident, then the user, which may hold blanks, up to the time stamp
  const std::size_t b2 = line.find(' ', b1 + 1);
  r.user = b2 < open ? trimBlanks(line.substr(b2 + 1, open - b2 - 1)) : std::string_view();
  const std::size_t close = line.find(']', open);
  if (close == std::string_view::npos) {
    reason = "no time stamp in [ ]";
    return false;
  }
  const std::string_view ts = line.substr(open + 2, close - open - 2);
  // dd/Mon/yyyy:HH:MM:SS +zzzz
  int mon = 0;
  // The stamp must be exactly 26 characters, "dd/Mon/yyyy:HH:MM:SS +zzzz"; the month letters and
  // the zone digits are checked next.
  bool ok = ts.size() == 26 && digitsAt(ts, 0, 2, r.day) && ts[2] == '/' && ts[6] == '/' &&
            digitsAt(ts, 7, 4, r.year) && ts[11] == ':' && digitsAt(ts, 12, 2, r.hour) && ts[14] == ':' &&
            digitsAt(ts, 15, 2, r.minute) && ts[17] == ':' && digitsAt(ts, 18, 2, r.second) && ts[20] == ' ' &&
            (ts[21] == '+' || ts[21] == '-');
  int zone = 0;
  if (ok) {
    for (int i = 0; i < 12; ++i)
      if (ts.substr(3, 3) == kMonths[i]) mon = i + 1;
    // The zone's digits are only checked here; what the Request keeps is the zone's text.
    ok = mon != 0 && digitsAt(ts, 22, 4, zone);
  }
  // Set before the range checks, so on failure r.month may still hold the month that was read.
  r.month = mon;
  // Seconds above 59 are refused, so a stamp ending ":60" does not read.
  if (!ok || !validDate(r.year, r.month, r.day) || r.hour > 23 || r.minute > 59 || r.second > 59) {
    reason = "time stamp is not dd/Mon/yyyy:HH:MM:SS +HHMM";
    return false;
  }
  // Sign and four digits, e.g. "+0900".
  r.zone = ts.substr(21, 5);
  std::size_t i = close + 1;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || line[i] != '"') {
    reason = "no request in quotes";
    return false;
  }
  // Servers write a quote inside the request as \" and a backslash as \\; any other
  // backslash stands for itself.
  std::size_t reqEnd = i + 1;
  bool escaped = false;
  while (reqEnd < line.size() && line[reqEnd] != '"') {
    // A backslash takes the next character with it, so \" does not end the request.
    if (line[reqEnd] == '\\' && reqEnd + 1 < line.size()) {
      escaped = escaped || line[reqEnd + 1] == '"' || line[reqEnd + 1] == '\\';
      ++reqEnd;
    }
    ++reqEnd;
  }
  if (reqEnd >= line.size()) {
    reason = "request has no closing quote";
    return false;
  }
  std::string_view raw = line.substr(i + 1, reqEnd - i - 1);
  if (escaped) {
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '\\' && k + 1 < raw.size() && (raw[k + 1] == '"' || raw[k + 1] == '\\')) ++k;
      r.unescaped.push_back(raw[k]);
    }
    raw = r.unescaped;
  }
  std::string_view req = trimBlanks(raw);
  const std::size_t s1 = req.find(' ');
  r.method = req.substr(0, s1);
  if (s1 != std::string_view::npos) {
    std::string_view rest = trimBlanks(req.substr(s1 + 1));
    // The protocol is taken only when the last word starts with "HTTP/": "GET /a b c" keeps "/a b
    // c" as the url and no protocol. A request of one word sets only the method.
    const std::size_t s2 = rest.rfind(' ');
    if (s2 != std::string_view::npos && rest.substr(s2 + 1).starts_with("HTTP/")) {
      r.protocol = rest.substr(s2 + 1);
      rest = trimBlanks(rest.substr(0, s2));
    }
    // The first '?' splits url from query; the query excludes the '?'.
    const std::size_t q = rest.find('?');
    r.url = rest.substr(0, q);
    if (q != std::string_view::npos) r.query = rest.substr(q + 1);
  }
  // Status is the first word after the closing quote and the byte count the second; the combined
  // form's referrer and agent after them are not read.
  std::string_view tail = trimBlanks(line.substr(reqEnd + 1));
  const std::size_t s3 = tail.find(' ');
  r.status = tail.substr(0, s3);
  if (s3 != std::string_view::npos) {
    tail = trimBlanks(tail.substr(s3 + 1));
    r.bytesSent = tail.substr(0, tail.find(' '));
  }
  // An empty status is refused here, while an empty byte count passes numberOrDash.
  if (r.status.empty()) {
    reason = "no status after the request";
    return false;
  }
  if (!numberOrDash(r.status)) {
    reason = "status is not a number: \"" + std::string(r.status) + "\"";
    return false;
  }
  if (!numberOrDash(r.bytesSent)) {
    reason = "byte count is not a number: \"" + std::string(r.bytesSent) + "\"";
    return false;
  }
  return true;
}

// Works out the most the line can take, grows `out` by that, writes through a raw pointer, then
// shrinks `out` to what was written.
void appendNcsaLine(std::string& out, const Request& r, std::string_view zone) {
  const std::string_view user = r.user == "-" ? std::string_view() : r.user;
  const bool query = !r.query.empty() && r.query != "-";
  const std::string_view protocol = r.protocol.empty() || r.protocol == "-" ? std::string_view("HTTP/1.0") : r.protocol;
  // Written straight into the string's room: this runs once per line of large files.
  // (the request's parts twice over: each character may gain an escape)
  const std::size_t room = r.client.size() + user.size() + zone.size() + 2 * (r.method.size() + r.url.size() +
                           r.query.size() + protocol.size()) + r.status.size() + r.bytesSent.size() + 64;
  const std::size_t at = out.size();
  out.resize(at + room);
  char* p = out.data() + at;
  auto put = [&p](std::string_view v) {
    if (v.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(p, v.data(), v.size());
    p += v.size();
  };
  auto field = [&](std::string_view v) {
    if (v.empty())
      *p++ = '-';
    else
      put(v);
  };
  auto quoted = [&](std::string_view v) {
    // Nothing to escape: copied in one piece.
    if (v.find_first_of("\"\\") == std::string_view::npos) return put(v);
    for (char c : v) {
      if (c == '"' || c == '\\') *p++ = '\\';
      *p++ = c;
    }
  };
  // Writes the last two decimal digits, e.g. 7 as "07"; the year goes in as two(20) and two(26)
  // for 2026.
  auto two = [&p](int v) {
    *p++ = char('0' + v / 10 % 10);
    *p++ = char('0' + v % 10);
  };
  field(r.client);
  put(" - ");
  field(user);
  put(" [");
  two(r.day);
  *p++ = '/';
  put(std::string_view(monthName(r.month), 3));
  *p++ = '/';
  two(r.year / 100);
  two(r.year % 100);
  *p++ = ':';
  two(r.hour);
  *p++ = ':';
  two(r.minute);
  *p++ = ':';
  two(r.second);
  *p++ = ' ';
  put(zone);
  put("] \"");
  // An empty method or url is written "-", and quoted() then writes nothing.
  if (r.method.empty()) *p++ = '-';
  quoted(r.method);
  *p++ = ' ';
  if (r.url.empty()) *p++ = '-';
  quoted(r.url);
  if (query) {
    *p++ = '?';
    quoted(r.query);
  }
  *p++ = ' ';
  quoted(protocol);
  put("\" ");
  field(r.status);
  *p++ = ' ';
  field(r.bytesSent);
  *p++ = '\n';
  // Drops the unused part of the room.
  out.resize(std::size_t(p - out.data()));
}

}  // namespace logformats
