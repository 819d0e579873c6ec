#include "convlog/line_convert.h"

#include "logformats/emwac_line.h"
#include "logformats/ncsa_line.h"

namespace convlog {
namespace {

using logformats::Request;

// The import takes a line only when its counts read as numbers; a line it would refuse is
// refused here too rather than written on.
bool countsRead(const Request& r, std::string& reason) {
  const std::pair<const char*, std::string_view> counts[] = {
      {"byte count", r.bytesSent}, {"bytes received", r.bytesReceived}, {"time taken", r.timeTaken}};
  for (const auto& [what, value] : counts) {
    if (!logformats::numberOrDash(value)) {
      reason = std::string(what) + " is not a number: \"" + std::string(value) + "\"";
      return false;
    }
  }
  return true;
}

std::string_view nameFor(const NameMap* names, std::string_view client) {
  if (!names || client.empty()) return client;
  const auto it = names->find(client);
  return it == names->end() ? client : std::string_view(it->second);
}

}  // namespace

LineConverter::LineConverter(const Options& o, std::string localZone) : o_(o), localZone_(std::move(localZone)) {}

std::string_view LineConverter::clientOf(std::string_view line) {
  line = logformats::trimBlanks(line);
  if (line.empty()) return {};
  switch (o_.input) {
    case InputFormat::Iis: return logformats::trimBlanks(line.substr(0, line.find(',')));
    case InputFormat::Ncsa: return line.substr(0, line.find(' '));
    case InputFormat::W3c: {
      if (line[0] == '#') {
        scanLayout_.directive(line);
        return {};
      }
      const int at = scanLayout_.clientIndex();
      if (at < 0) return {};
      logformats::splitBlanks(line, values_);
      return int(values_.size()) == scanLayout_.fieldCount() ? values_[std::size_t(at)] : std::string_view();
    }
  }
  return {};
}

LineConverter::Outcome LineConverter::convert(std::string_view line, const NameMap* names, std::string& out,
                                              std::string& reason) {
  line = logformats::trimBlanks(line);
  if (line.empty()) return Dropped;
  switch (o_.input) {
    case InputFormat::Iis: return fromIis(line, names, out, reason);
    case InputFormat::Ncsa: return fromNcsa(line, names, out, reason);
    case InputFormat::W3c: return fromW3c(line, names, out, reason);
  }
  return Dropped;
}

LineConverter::Outcome LineConverter::writeRequest(Request& r, std::string_view zone, std::string& out,
                                                   std::string& reason) {
  if (!logformats::numberOrDash(r.status)) {
    reason = "status is not a number: \"" + std::string(r.status) + "\"";
    return Bad;
  }
  if (r.year < 100 || r.year > 9999) {
    reason = "the time falls outside the years 100 to 9999";
    return Bad;
  }
  zone_ = zone;
  if (o_.output == OutputFormat::Emwac) {
    logformats::appendEmwacLine(out, r);
    return Written;
  }
  // The NCSA line ends its client at the first blank and its user at the first " [" (the
  // blank before the user included): a request holding either would read back as another.
  if (r.client.find(' ') != std::string_view::npos) {
    reason = "the client address holds a blank: \"" + std::string(r.client) + "\"";
    return Bad;
  }
  if (r.user.find(" [") != std::string_view::npos || r.user.starts_with('[')) {
    reason = "the user name starts with \"[\" or holds \" [\": \"" + std::string(r.user) + "\"";
    return Bad;
  }
  // The request reads back as METHOD, target and a last word that names the protocol.
  if (r.method.find(' ') != std::string_view::npos) {
    reason = "the method holds a blank: \"" + std::string(r.method) + "\"";
    return Bad;
  }
  if (!r.protocol.empty() && r.protocol != "-" && !r.protocol.starts_with("HTTP/")) {
    reason = "the protocol is not HTTP/...: \"" + std::string(r.protocol) + "\"";
    return Bad;
  }
  logformats::appendNcsaLine(out, r, zone);
  return Written;
}

LineConverter::Outcome LineConverter::fromIis(std::string_view line, const NameMap* names, std::string& out,
                                              std::string& reason) {
  using namespace logformats;
  splitIisLine(line, item_);
  const auto& f = item_.field;
  Request& r = request_;
  r = Request();
  if (!readDate(f[kDate], DateOrder::Default, r.year, r.month, r.day)) {
    reason = "date does not convert: \"" + std::string(f[kDate]) + "\"";
    return Bad;
  }
  if (!readTime(f[kTime], r.hour, r.minute, r.second)) {
    reason = "time does not convert: \"" + std::string(f[kTime]) + "\"";
    return Bad;
  }
  // The import takes these three only as numbers (the server writes 0, never "-").
  for (const IisField k : {kBytesSent, kBytesReceived, kTimeTaken}) {
    std::int64_t v = 0;
    if (!convertNumber(f[k], v)) {
      reason = std::string(k == kBytesSent ? "byte count" : k == kBytesReceived ? "bytes received" : "time taken") +
               " is not a number: \"" + std::string(f[k]) + "\"";
      return Bad;
    }
  }
  const std::string_view client = nameFor(names, f[kClient]);
  if (o_.output == OutputFormat::None) {
    if (client.data() == f[kClient].data()) {
      out.append(line);
    } else {
      out.append(client);
      out.append(line.substr(line.find(',')));
    }
    out.push_back('\n');
    return Written;
  }
  r.client = client;
  r.user = f[kUser];
  r.method = f[kMethod];
  r.url = f[kUrl];
  r.query = f[kParams];
  r.status = f[kStatus];
  r.bytesSent = f[kBytesSent];
  r.bytesReceived = f[kBytesReceived];
  r.timeTaken = f[kTimeTaken];
  r.server = f[kServerName];
  return writeRequest(r, o_.zoneText.empty() ? std::string_view(localZone_) : std::string_view(o_.zoneText), out,
                      reason);
}

LineConverter::Outcome LineConverter::fromNcsa(std::string_view line, const NameMap* names, std::string& out,
                                               std::string& reason) {
  Request& r = request_;
  if (!logformats::parseNcsaLine(line, r, reason)) return Bad;
  r.client = nameFor(names, r.client);
  if (o_.output == OutputFormat::None) {
    if (r.client.data() == line.data()) {
      out.append(line);
    } else {
      out.append(r.client);
      out.append(line.substr(line.find(' ')));
    }
    out.push_back('\n');
    return Written;
  }
  // The line's own offset stays with its own times.
  return writeRequest(r, r.zone, out, reason);
}

LineConverter::Outcome LineConverter::fromW3c(std::string_view line, const NameMap* names, std::string& out,
                                              std::string& reason) {
  if (line[0] == '#') {
    layout_.directive(line);
    if (o_.output != OutputFormat::None) return Dropped;
    out.append(line);
    out.push_back('\n');
    return Copied;
  }
  Request& r = request_;
  if (!layout_.parse(line, values_, r, reason) || !countsRead(r, reason)) return Bad;
  const int at = layout_.clientIndex();
  if (o_.output == OutputFormat::None) {
    const std::string_view client = at < 0 ? std::string_view() : nameFor(names, values_[std::size_t(at)]);
    if (at < 0 || client.data() == values_[std::size_t(at)].data()) {
      out.append(line);
    } else {
      for (std::size_t i = 0; i < values_.size(); ++i) {
        if (i) out.push_back(' ');
        out.append(int(i) == at ? client : values_[i]);
      }
    }
    out.push_back('\n');
    return Written;
  }
  r.client = nameFor(names, r.client);
  // W3C times are UTC; an offset given after "ncsa:" moves them into that zone.
  std::string_view zone = "+0000";
  if (!o_.zoneText.empty()) {
    logformats::shiftMinutes(r, o_.zoneMinutes);
    zone = o_.zoneText;
  }
  return writeRequest(r, zone, out, reason);
}

}  // namespace convlog
