/*
 * Reads W3C extended log lines. W3cLayout learns, from each "#Fields:" line, which column holds
 * each field it knows and, from "#Date:", a date for files whose lines carry none; parse then
 * splits a request line at blanks and copies the known columns into a Request. directive has to
 * see a "#Fields:" line before parse accepts a line. The Request's views point into the line, or
 * into the layout's stored date, so both must outlive it.
 */
#include "logformats/w3c_line.h"

#include "logformats/iis_line.h"

#include <string>

namespace logformats {
namespace {

// Folds only ASCII letters, so field names match in any case.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Both a field the layout does not have (index -1) and a "-" value become empty.
std::string_view orEmpty(const std::vector<std::string_view>& v, int i) {
  if (i < 0) return {};
  const std::string_view s = v[std::size_t(i)];
  return s == "-" ? std::string_view() : s;
}

}  // namespace

// Splits at runs of spaces and tabs; leading and trailing blanks make no empty values, so " a
// b\t" gives "a" and "b".
void splitBlanks(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
}

void W3cLayout::directive(std::string_view line) {
  // Must stay in the order of the Known enum: k indexes both.
  static const char* const kNames[kKnownCount] = {"date",        "time",      "c-ip",       "cs-username", "cs-method",
                                                  "cs-uri-stem", "cs-uri-query", "sc-status", "sc-bytes",   "cs-bytes",
                                                  "time-taken",  "cs-version", "s-computername", "s-sitename",
                                                  "s-ip",        "sc-win32-status"};
  if (line.starts_with("#Fields:")) {
    std::vector<std::string_view> names;
    splitBlanks(line.substr(8), names);
    // Every new "#Fields:" line starts from nothing, so a field it does not name reads as absent;
    // a name listed twice takes the later column.
    for (int& i : index_) i = -1;
    count_ = int(names.size());
    for (int i = 0; i < count_; ++i)
      for (int k = 0; k < kKnownCount; ++k)
        if (equalsNoCase(names[std::size_t(i)], kNames[k])) index_[k] = i;
  } else if (line.starts_with("#Date:")) {
    std::vector<std::string_view> parts;
    splitBlanks(line.substr(6), parts);
    // Keeps only the first word after "#Date:", the date part.
    date_ = parts.empty() ? std::string() : std::string(parts[0]);
  }
}

bool W3cLayout::parse(std::string_view line, std::vector<std::string_view>& v, Request& r, std::string& reason) const {
  r = Request();
  if (count_ == 0) {
    reason = "no #Fields: line before this request";
    return false;
  }
  splitBlanks(line, v);
  // A line must have exactly as many values as "#Fields:" named.
  if (int(v.size()) != count_) {
    reason = "has " + std::to_string(v.size()) + " values where #Fields: names " + std::to_string(count_);
    return false;
  }
  const std::string_view date = index_[kDate] >= 0 ? v[std::size_t(index_[kDate])] : std::string_view(date_);
  std::string_view time = index_[kTime] >= 0 ? v[std::size_t(index_[kTime])] : std::string_view();
  // A fraction of a second is dropped: "12:34:56.789" reads as "12:34:56". Without a time column
  // the empty time goes to readTime.
  if (const std::size_t dot = time.find('.'); dot != std::string_view::npos) time = time.substr(0, dot);
  if (date.empty() || !readDate(date, DateOrder::Default, r.year, r.month, r.day)) {
    reason = "date does not convert";
    return false;
  }
  if (!readTime(time, r.hour, r.minute, r.second)) {
    reason = "time does not convert";
    return false;
  }
  r.client = orEmpty(v, index_[kCIp]);
  r.user = orEmpty(v, index_[kUser]);
  r.method = orEmpty(v, index_[kMethod]);
  r.url = orEmpty(v, index_[kStem]);
  r.query = orEmpty(v, index_[kQuery]);
  r.status = orEmpty(v, index_[kStatus]);
  r.bytesSent = orEmpty(v, index_[kBytesSent]);
  r.bytesReceived = orEmpty(v, index_[kBytesReceived]);
  r.timeTaken = orEmpty(v, index_[kTimeTaken]);
  r.protocol = orEmpty(v, index_[kVersion]);
  r.computer = orEmpty(v, index_[kComputer]);
  r.site = orEmpty(v, index_[kSite]);
  r.serverIp = orEmpty(v, index_[kServerIp]);
  r.win32Status = orEmpty(v, index_[kWin32Status]);
  // The computer name stands for the server, else the site name.
  r.server = r.computer.empty() ? r.site : r.computer;
  return true;
}

}  // namespace logformats
