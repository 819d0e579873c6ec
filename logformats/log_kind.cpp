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
  if (isW3cDirective(firstLine)) return LogKind::W3c;
  if (std::count(testLine.begin(), testLine.end(), ',') >= 14) return LogKind::Iis;
  const std::string_view request = isNcsa(testLine) ? testLine : isNcsa(firstLine) ? firstLine : std::string_view();
  if (!request.empty()) return isCombined(request) ? LogKind::NcsaCombined : LogKind::NcsaCommon;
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
