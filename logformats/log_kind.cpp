#include "logformats/log_kind.h"

#include "logformats/iis_line.h"
#include "logformats/ncsa_line.h"
#include "logformats/request.h"
#include "logformats/text_encoding.h"

#include <algorithm>
#include <string>

namespace logformats {
namespace {

bool isNcsa(std::string_view line) {
  Request r;
  std::string reason;
  return !line.empty() && parseNcsaLine(line, r, reason);
}

// A line of the server's comma-separated format: fourteen commas or more, and the date
// and time where the format puts them.
bool isIis(std::string_view line) {
  if (std::count(line.begin(), line.end(), ',') < 14) return false;
  LogItem item;
  splitIisLine(line, item);
  char when[19];
  return convertDateTime(item.field[kDate], item.field[kTime], when);
}

// The combined form adds the quoted referrer and user agent after the byte count.
bool isCombined(std::string_view line) {
  int quotes = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) ++quotes;
  return quotes >= 6;
}

}  // namespace

bool isW3cDirective(std::string_view line) {
  line = trimBlanks(withoutBom(line));
  for (std::string_view d : {"#Software:", "#Version:", "#Date:", "#Fields:", "#Remark:", "#Start-Date:", "#End-Date:"})
    if (line.starts_with(d)) return true;
  return false;
}

LogKind recogniseLog(std::string_view firstLine, std::string_view testLine) {
  firstLine = trimBlanks(withoutBom(firstLine));
  testLine = trimBlanks(testLine);
  // A file that opens with a blank line still has its directives next.
  if (isW3cDirective(firstLine) || (firstLine.empty() && isW3cDirective(testLine))) return LogKind::W3c;
  // What the lines are decides before how many commas they hold: an NCSA request may
  // carry a query of many commas ("?ids=101,102,..."), but never outside its bracketed
  // time stamp and quoted request.
  const auto ncsaKind = [](std::string_view request) {
    return isCombined(request) ? LogKind::NcsaCombined : LogKind::NcsaCommon;
  };
  if (isNcsa(testLine)) return ncsaKind(testLine);
  if (isIis(testLine)) return LogKind::Iis;
  if (isNcsa(firstLine)) return ncsaKind(firstLine);
  // A test line of the comma count whose date does not read: its lines are reported one
  // by one with the reason, as a broken line of the format is.
  if (std::count(testLine.begin(), testLine.end(), ',') >= 14) return LogKind::Iis;
  return LogKind::Unknown;
}

const char* logKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Iis: return "IIS";
    case LogKind::W3c: return "W3C";
    case LogKind::NcsaCommon: return "NCSA";
    case LogKind::NcsaCombined: return "NCSA combined";
    case LogKind::Unknown: break;
  }
  return "?";
}

}  // namespace logformats
