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
  // Copied: a W3C directive passed on unchanged (-t none); it is output, not a request.
  enum Outcome { Written, Copied, Dropped, Bad };

  // `localZone` labels the local times of the IIS format when -t ncsa names no offset.
  LineConverter(const Options& o, std::string localZone);

  // The client address of a request line, empty for directives, blank and broken lines.
  // Sees every line in order, as convert() does (W3C directives change the layout).
  std::string_view clientOf(std::string_view line);

  // Appends the converted line to `out` (Written, or Copied for a directive), nothing
  // (Dropped: blank lines, and directives when the format changes), or sets `reason` (Bad).
  Outcome convert(std::string_view line, const NameMap* names, std::string& out, std::string& reason);

  // The request of the last line written as NCSA or EMWAC, and the offset written with it.
  // Valid until the next call, as long as the line and the names given then live.
  const logformats::Request& lastRequest() const { return request_; }
  std::string_view lastZone() const { return zone_; }

 private:
  Outcome fromIis(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome fromNcsa(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome fromW3c(std::string_view line, const NameMap* names, std::string& out, std::string& reason);
  Outcome writeRequest(logformats::Request& r, std::string_view zone, std::string& out, std::string& reason);

  const Options& o_;
  std::string localZone_;
  logformats::LogItem item_;
  logformats::Request request_;
  std::string_view zone_;
  logformats::W3cLayout layout_, scanLayout_;
  std::vector<std::string_view> values_;
};

}  // namespace convlog
