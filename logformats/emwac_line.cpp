#include "logformats/emwac_line.h"

namespace logformats {
namespace {

void put2(std::string& out, int v) {
  const char b[2] = {char('0' + v / 10 % 10), char('0' + v % 10)};
  out.append(b, 2);
}

void field(std::string& out, std::string_view v) {
  out.push_back(' ');
  if (v.empty()) {
    out.push_back('-');
    return;
  }
  for (char c : v) {
    if (c == ' ' || c == '\t')
      out.append("%20");
    else
      out.push_back(c);
  }
}

}  // namespace

void appendEmwacLine(std::string& out, const Request& r) {
  put2(out, r.year / 100);
  put2(out, r.year % 100);
  out.push_back('-');
  put2(out, r.month);
  out.push_back('-');
  put2(out, r.day);
  out.push_back(' ');
  put2(out, r.hour);
  out.push_back(':');
  put2(out, r.minute);
  out.push_back(':');
  put2(out, r.second);
  field(out, r.server);
  field(out, r.client);
  field(out, r.user == "-" ? std::string_view() : r.user);
  field(out, r.method);
  field(out, r.url);
  field(out, r.query == "-" ? std::string_view() : r.query);
  field(out, r.protocol.empty() ? std::string_view("HTTP/1.0") : r.protocol);
  field(out, r.status);
  field(out, r.bytesSent);
  field(out, r.bytesReceived);
  field(out, r.timeTaken);
  out.push_back('\n');
}

}  // namespace logformats
