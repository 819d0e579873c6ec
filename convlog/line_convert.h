#pragma once
// Converts one line of the input format into the output format, with client addresses
// replaced by names where a name map says so.

#include "convlog/name_lookup.h"
#include "convlog/options.h"
#include "logformats/iis_line.h"
#include "logformats/w3c_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace convlog {

class LineConverter {
 public:
  enum Outcome { Written, Dropped, Bad };

  // `localZone` labels the local times of the IIS format when -t ncsa names no offset.
  LineConverter(const Options& o, std::string localZone);

  // The client address of a request line, empty for directives, blank and broken lines.
  // Sees every line in order, as convert() does (W3C directives change the layout).
  std::string_view clientOf(std::string_view line);

  // Appends the converted line to `out` (Written), nothing (Dropped: blank lines, and
  // directives when the format changes), or sets `reason` (Bad).
  Outcome convert(std::string_view line, const NameMap* names, std::string& out, std::string& reason);

 private:
  Outcome fromIis(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome fromNcsa(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome fromW3c(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome writeRequest(logformats::Request& r, std::string_view zone, std::string& out, std::string& reason) const;

  const Options& o_;
  std::string localZone_;
  logformats::LogItem item_;
  logformats::W3cLayout layout_, scanLayout_;
  std::vector<std::string_view> values_;
};

}  // namespace convlog
